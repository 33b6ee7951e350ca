// SPDX-License-Identifier: MIT
#include "tool/x1_names.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint8_t kFirstKatakana = 0xA1;
constexpr uint8_t kLastKatakana = 0xDF;
// 0xA1 to 0xDF lie in the same order as U+FF61 to U+FF9F, so one offset converts either way.
constexpr char32_t kKatakanaCodePoint = 0xFF61;  // of 0xA1
// Characters that Windows refuses in a file name, and `%` itself, so that a `%` in a host name
// always begins an escape.
constexpr char kEscaped[] = "/\\:*?\"<>|%";

bool IsPrintable(uint8_t byte) { return byte >= 0x20 && byte <= 0x7E; }

bool IsKatakana(uint8_t byte) {
  return byte >= kFirstKatakana && byte <= kLastKatakana;
}

// The three UTF-8 bytes of the half-width katakana `byte`.
std::string KatakanaUtf8(uint8_t byte) {
  // For example 0xB1 becomes U+FF71, written EF BD B1.
  const char32_t c = kKatakanaCodePoint + (byte - kFirstKatakana);
  std::string text;
  text += static_cast<char>(0xE0 | (c >> 12));
  text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  text += static_cast<char>(0x80 | (c & 0x3F));
  return text;
}

std::string Percent(uint8_t byte) {
  char text[4];
  std::snprintf(text, sizeof text, "%%%02X", byte);
  return text;
}

std::string HostBytes(const std::string& field) {
  std::string name;
  for (const char c : field) {
    const uint8_t byte = static_cast<uint8_t>(c);
    if (IsKatakana(byte)) {
      name += KatakanaUtf8(byte);
    } else if (IsPrintable(byte) && std::strchr(kEscaped, c) == nullptr) {
      // strchr would also find the terminating null, but IsPrintable has already turned a zero
      // byte away.
      name += c;
    } else {
      name += Percent(byte);
    }
  }
  return name;
}

// Changes ASCII letters only, so the bytes of UTF-8 katakana pass through whole.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

std::string Lowered(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) c = Lower(c);
  return lower;
}

// Whether `name`, up to its first dot, is a device name of Windows.
bool IsReservedName(const std::string& name) {
  const std::string base = Lowered(name.substr(0, name.find('.')));
  if (base == "con" || base == "prn" || base == "aux" || base == "nul") {
    return true;
  }
  return base.size() == 4 &&
         (base.compare(0, 3, "com") == 0 || base.compare(0, 3, "lpt") == 0) &&
         base[3] >= '1' && base[3] <= '9';
}

// The value of a BCD byte, or -1 when a nibble is past 9.
int Bcd(uint8_t byte) {
  const int high = byte >> 4;
  const int low = byte & 0x0F;
  return high > 9 || low > 9 ? -1 : high * 10 + low;
}

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // `month` must be 1 to 12, as it indexes the table; HuDateTime calls this only after
  // DecodeHuDate has checked it.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::string X1NameText(const std::string& field) {
  std::string text;
  bool katakana = false;
  for (const char c : field) {
    const uint8_t byte = static_cast<uint8_t>(c);
    if (IsKatakana(byte)) {
      katakana = true;
      text += KatakanaUtf8(byte);
    } else if (IsPrintable(byte)) {
      text += c;
    } else {
      // One byte that is neither printable nor katakana voids the whole text, even after katakana
      // was found.
      return "";
    }
  }
  return katakana ? text : "";
}

std::string HostName(const std::string& name, const std::string& extension) {
  std::string host = HostBytes(name);
  if (!extension.empty()) host += "." + HostBytes(extension);
  if (host.empty()) return "%20";
  // Windows drops a dot or space at the end of a name. Escaping the last one is enough, since the
  // name then ends in a hex digit: "A " becomes "A%20".
  if (host.back() == '.' || host.back() == ' ') {
    const uint8_t last = static_cast<uint8_t>(host.back());
    host.pop_back();
    host += Percent(last);
  }
  // Escaping the first letter is enough to break the device name: "CON.BAS" becomes "%43ON.BAS".
  if (IsReservedName(host)) {
    host = Percent(static_cast<uint8_t>(host[0])) + host.substr(1);
  }
  return host;
}

// Undoes KatakanaUtf8 and copies every other byte, so the `%` escapes of HostName stay as they
// are.
std::string HostNameShiftJis(const std::string& host_name) {
  std::string bytes;
  for (size_t i = 0; i < host_name.size(); ++i) {
    const auto byte = [&host_name](size_t at) {
      return static_cast<uint8_t>(host_name[at]);
    };
    // U+FF61 to U+FF9F: EF BD A1 to EF BD BF, EF BE 80 to EF BE 9F.
    if (byte(i) == 0xEF && i + 2 < host_name.size() &&
        (byte(i + 1) == 0xBD || byte(i + 1) == 0xBE)) {
      // 0xF000 is what the lead byte 0xEF contributes. EF BE 9F gives U+FF9F, and so 0xDF.
      const char32_t c =
          0xF000 | ((byte(i + 1) & 0x3F) << 6) | (byte(i + 2) & 0x3F);
      // The second byte alone does not settle it: EF BD A0 is U+FF60 and EF BE A0 is U+FFA0, one
      // step outside either end.
      if (c >= kKatakanaCodePoint && c <= kKatakanaCodePoint + 0x3E) {
        bytes += static_cast<char>(kFirstKatakana + (c - kKatakanaCodePoint));
        i += 2;
        continue;
      }
    }
    bytes += host_name[i];
  }
  return bytes;
}

std::string UniqueHostName(const std::string& name,
                           std::set<std::string>* taken) {
  std::string unique = name;
  const size_t dot = name.rfind('.');
  // The number goes before the last dot, so a taken "A.BAS" becomes "A~2.BAS"; a name whose only
  // dot comes first gets it at the end.
  const size_t at = dot == std::string::npos || dot == 0 ? name.size() : dot;
  // `taken` holds lowered names, so two that differ only in case count as the same, as on a file
  // system that ignores case.
  for (int n = 2; taken->count(Lowered(unique)) != 0; ++n) {
    unique = name.substr(0, at) + "~" + std::to_string(n) + name.substr(at);
  }
  taken->insert(Lowered(unique));
  return unique;
}

// Except for a wrong length, `out` is written even when the result is false, so its fields count
// only after true.
bool DecodeHuDate(const std::string& date, HuDate* out) {
  if (date.size() != 5) return false;
  const auto byte = [&date](size_t i) { return static_cast<uint8_t>(date[i]); };
  const int year = Bcd(byte(0));
  // The month is a plain nibble, not BCD, and shares its byte with the weekday: 0xC1 is month 12,
  // weekday 1.
  out->month = byte(1) >> 4;
  out->weekday = byte(1) & 0x0F;
  out->day = Bcd(byte(2));
  out->hour = Bcd(byte(3));
  out->minute = Bcd(byte(4));
  // Years 80 to 99 fall in the 1900s and 00 to 79 in the 2000s. A bad year byte, -1, would come
  // out as 1999, hence the test of `year` itself below.
  out->year = year + (year >= 80 ? 1900 : 2000);
  return year >= 0 && out->month >= 1 && out->month <= 12 &&
         out->weekday <= 6 && out->day >= 1 && out->day <= 31 &&
         out->hour >= 0 && out->hour <= 23 && out->minute >= 0 &&
         out->minute <= 59;
}

bool HuDateTime(const std::string& date, std::time_t* time) {
  HuDate d;
  if (!DecodeHuDate(date, &d)) return false;
  // DecodeHuDate lets day 31 through for every month, and mktime would quietly turn 31 April into
  // 1 May.
  if (d.day > DaysInMonth(d.year, d.month)) return false;
  std::tm local = {};
  local.tm_year = d.year - 1900;
  local.tm_mon = d.month - 1;
  local.tm_mday = d.day;
  local.tm_hour = d.hour;
  local.tm_min = d.minute;
  // A negative value has mktime work out whether summer time applied on that date.
  local.tm_isdst = -1;
  const std::time_t made = std::mktime(&local);
  if (made == static_cast<std::time_t>(-1)) return false;
  *time = made;
  return true;
}
