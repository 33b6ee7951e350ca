// SPDX-License-Identifier: MIT
#include "tool/shift_jis.h"

#include <cstdint>

namespace {

// The markers of the generated table for a byte alone; neither is a
// character (U+FFFE and U+FFFF are noncharacters).
constexpr uint16_t kNoCode = 0xFFFF;
constexpr uint16_t kLeadByte = 0xFFFE;
// The bytes a lead byte's row holds: 0x40 to 0xFC.
constexpr unsigned kFirstTrail = 0x40;
constexpr unsigned kTrailCount = 0xFC - kFirstTrail + 1;

#include "tool/shift_jis_table.inc"

// The code point of the code that starts at bytes[*at], and *at moved past
// it; kNoCode where no code starts there.
uint16_t NextCode(const std::string& bytes, size_t* at) {
  const uint8_t lead = static_cast<uint8_t>(bytes[*at]);
  const uint16_t alone = kSingleByte[lead];
  ++*at;
  if (alone != kLeadByte) return alone;
  if (*at == bytes.size()) return kNoCode;
  const unsigned trail = static_cast<uint8_t>(bytes[*at]);
  ++*at;
  if (trail < kFirstTrail || trail - kFirstTrail >= kTrailCount) {
    return kNoCode;
  }
  return kDoubleByte[kLeadRow[lead]][trail - kFirstTrail];
}

bool IsShownCharacter(char32_t c) {
  const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
  const bool private_use = c >= 0xE000 && c <= 0xF8FF;
  return !control && !private_use;
}

// The length of the UTF-8 sequence that `lead` starts and the least code
// point such a sequence may hold; a length of 0 for a byte that starts none.
struct Utf8Lead {
  size_t length;
  uint32_t least;
  uint32_t bits;  // the code point's bits in the lead byte
};
Utf8Lead Utf8LeadOf(uint8_t lead) {
  if (lead < 0x80) return {1, 0, lead};
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, lead & 0x1Fu};
  if (lead >= 0xE0 && lead <= 0xEF) return {3, 0x800, lead & 0x0Fu};
  if (lead >= 0xF0 && lead <= 0xF4) return {4, 0x10000, lead & 0x07u};
  return {0, 0, 0};
}

// Whether `bytes` is well-formed UTF-8: no stray continuation byte, no
// sequence cut short, overlong, of a surrogate or past U+10FFFF.
bool IsUtf8(const std::string& bytes) {
  for (size_t at = 0; at < bytes.size();) {
    const Utf8Lead lead = Utf8LeadOf(static_cast<uint8_t>(bytes[at]));
    if (lead.length == 0 || bytes.size() - at < lead.length) return false;
    uint32_t c = lead.bits;
    for (size_t i = 1; i < lead.length; ++i) {
      const uint8_t next = static_cast<uint8_t>(bytes[at + i]);
      if ((next & 0xC0) != 0x80) return false;
      c = c << 6 | (next & 0x3Fu);
    }
    if (c < lead.least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      return false;
    }
    at += lead.length;
  }
  return true;
}

void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

bool DecodeCp932(const std::string& bytes, std::u32string* text) {
  text->clear();
  for (size_t at = 0; at < bytes.size();) {
    const uint16_t code = NextCode(bytes, &at);
    if (code == kNoCode) return false;
    text->push_back(code);
  }
  return true;
}

std::string ShiftJisName(const std::string& field) {
  size_t end = field.size();
  while (end > 0 && field[end - 1] == '\0') --end;
  const std::string bytes = field.substr(0, end);
  bool printable_ascii = true;
  for (const char c : bytes) {
    const uint8_t b = static_cast<uint8_t>(c);
    if (b < 0x20 || b > 0x7E) printable_ascii = false;
  }
  const bool filler = bytes.size() >= 2 &&
                      bytes.find_first_not_of(bytes[0]) == std::string::npos;
  std::u32string text;
  if (printable_ascii || filler || IsUtf8(bytes) ||
      !DecodeCp932(bytes, &text)) {
    return {};
  }
  std::string utf8;
  for (const char32_t c : text) {
    if (!IsShownCharacter(c)) return {};
    AppendUtf8(c, &utf8);
  }
  return utf8;
}
