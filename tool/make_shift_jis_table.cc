// SPDX-License-Identifier: MIT
// Writes the tables of Windows code page 932, asked of the build machine's
// iconv(3) ("CP932", as glibc names it) code by code: every byte alone, and
// every lead byte with every byte after it.  OUT.inc is the table that
// tool/shift_jis.cc decodes names with; CODES.inc the same codes by code
// point, from which tool/console_text.h derives the Shift_JIS form of the
// messages at compile time.  Run at build time on the build machine, so
// that every build (native, Windows, the web page) holds the same tables.
//
//   make_shift_jis_table OUT.inc CODES.inc
//
// Exits 1, writing nothing, when iconv has no CP932 or answers outside the
// shape the table holds (a code of more than one character, or a lead byte
// followed by a byte outside 0x40 to 0xFC).
//
// Where iconv and Windows' MultiByteToWideChar read a code differently, the
// table takes Windows' reading: only the byte 0x80 alone, which glibc reads as
// no character and Windows as U+0080.

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// The table's markers for a byte alone; neither is a character.
constexpr uint32_t kNoCode = 0xFFFF;
constexpr uint32_t kLeadByte = 0xFFFE;
// The bytes a lead byte may be followed by.
constexpr int kFirstTrail = 0x40;
constexpr int kLastTrail = 0xFC;

enum class Answer { kCode, kIncomplete, kInvalid, kTooMany };

// What iconv makes of `bytes`: one character (*code), the start of one, no
// character, or more than one character.
Answer Convert(iconv_t cd, const std::vector<unsigned char>& bytes,
               uint32_t* code) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::vector<char> in(bytes.begin(), bytes.end());
  unsigned char out[16];
  char* in_at = in.data();
  size_t in_left = in.size();
  char* out_at = reinterpret_cast<char*>(out);
  size_t out_left = sizeof(out);
  if (iconv(cd, &in_at, &in_left, &out_at, &out_left) ==
      static_cast<size_t>(-1)) {
    return errno == EINVAL ? Answer::kIncomplete : Answer::kInvalid;
  }
  // Flushes any state kept back: CP932 keeps none.
  iconv(cd, nullptr, nullptr, &out_at, &out_left);
  const size_t written = sizeof(out) - out_left;
  if (written != 4) return written == 0 ? Answer::kInvalid : Answer::kTooMany;
  *code = static_cast<uint32_t>(out[0]) | static_cast<uint32_t>(out[1]) << 8 |
          static_cast<uint32_t>(out[2]) << 16 |
          static_cast<uint32_t>(out[3]) << 24;
  return Answer::kCode;
}

void PutRow(std::string* text, const std::vector<uint32_t>& values) {
  for (size_t i = 0; i < values.size(); ++i) {
    char number[16];
    std::snprintf(number, sizeof(number), "0x%04X,", values[i]);
    *text += i % 8 == 0 ? "\n    " : " ";
    *text += number;
  }
}

// Every byte alone into `single`, and the lead bytes in order into `leads`.
bool ReadSingleBytes(iconv_t cd, std::vector<uint32_t>* single,
                     std::vector<int>* leads) {
  single->assign(256, kNoCode);
  for (int b = 0; b < 256; ++b) {
    uint32_t code = 0;
    switch (Convert(cd, {static_cast<unsigned char>(b)}, &code)) {
      case Answer::kCode:
        (*single)[b] = code;
        break;
      case Answer::kIncomplete:
        (*single)[b] = kLeadByte;
        leads->push_back(b);
        break;
      case Answer::kInvalid:
        break;
      case Answer::kTooMany:
        std::fprintf(stderr,
                     "make_shift_jis_table: 0x%02X: more than one character\n",
                     b);
        return false;
    }
  }
  // Windows' reading (see above).
  if ((*single)[0x80] == kNoCode) (*single)[0x80] = 0x0080;
  return true;
}

// The code points after `lead` of each byte 0x40 to 0xFC into `row`.
bool ReadLeadRow(iconv_t cd, int lead, std::vector<uint32_t>* row) {
  row->assign(kLastTrail - kFirstTrail + 1, kNoCode);
  for (int trail = 0; trail < 256; ++trail) {
    uint32_t code = 0;
    const Answer answer = Convert(
        cd,
        {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)},
        &code);
    if (answer != Answer::kCode) continue;
    if (trail < kFirstTrail || trail > kLastTrail || code > 0xFFFF) {
      std::fprintf(stderr,
                   "make_shift_jis_table: 0x%02X%02X: outside the table's "
                   "shape\n",
                   lead, trail);
      return false;
    }
    (*row)[trail - kFirstTrail] = code;
  }
  return true;
}

std::string TableText(const std::vector<uint32_t>& single,
                      const std::vector<int>& leads,
                      const std::vector<std::vector<uint32_t>>& rows) {
  std::string text =
      "// Generated at build time by make_shift_jis_table from iconv's "
      "CP932;\n// do not edit.\n\n";
  text += "constexpr int kLeadRows = " + std::to_string(rows.size()) + ";\n";
  text += "// Each byte alone: its code point, kLeadByte or kNoCode.\n";
  text += "constexpr uint16_t kSingleByte[256] = {";
  PutRow(&text, single);
  text += "\n};\n";
  std::vector<uint32_t> row_of(256, 0xFF);
  for (size_t i = 0; i < leads.size(); ++i) {
    row_of[leads[i]] = static_cast<uint32_t>(i);
  }
  text += "// The row of kDoubleByte of each lead byte; 0xFF for the others.\n";
  text += "constexpr uint8_t kLeadRow[256] = {";
  PutRow(&text, row_of);
  text += "\n};\n";
  text +=
      "// A lead byte's row: the code point after each of the bytes 0x40 to "
      "0xFC,\n// or kNoCode.\n";
  text += "constexpr uint16_t kDoubleByte[kLeadRows][kTrailCount] = {";
  for (const std::vector<uint32_t>& row : rows) {
    text += "\n  {";
    PutRow(&text, row);
    text += "\n  },";
  }
  text += "\n};\n";
  return text;
}

// The codes of `single` and `rows` (of the lead bytes `leads`) by code
// point, every character outside ASCII that has exactly one code: where
// code page 932 has two codes for a character (the NEC and IBM extensions),
// which one a message would get is not ours to choose, so it gets none.
std::string CodesText(const std::vector<uint32_t>& single,
                      const std::vector<int>& leads,
                      const std::vector<std::vector<uint32_t>>& rows) {
  std::map<uint32_t, std::vector<uint32_t>> codes;
  for (uint32_t b = 0; b < 256; ++b) {
    if (single[b] >= 0x80 && single[b] < kLeadByte)
      codes[single[b]].push_back(b);
  }
  for (size_t i = 0; i < leads.size(); ++i) {
    for (size_t t = 0; t < rows[i].size(); ++t) {
      if (rows[i][t] == kNoCode || rows[i][t] < 0x80) continue;
      codes[rows[i][t]].push_back(static_cast<uint32_t>(leads[i]) << 8 |
                                  static_cast<uint32_t>(kFirstTrail + t));
    }
  }
  std::string text =
      "// Generated at build time by make_shift_jis_table from iconv's "
      "CP932;\n// do not edit.\n\n"
      "// Each character outside ASCII with one code, by code point: "
      "{code point,\n// code}, a code below 0x100 one byte.\n"
      "inline constexpr ShiftJisCode kShiftJisCodes[] = {";
  int put = 0;
  for (const auto& entry : codes) {
    if (entry.second.size() != 1) continue;
    char pair[32];
    std::snprintf(pair, sizeof(pair), "{0x%04X, 0x%04X},", entry.first,
                  entry.second[0]);
    text += put++ % 4 == 0 ? "\n    " : " ";
    text += pair;
  }
  text += "\n};\n";
  return text;
}

// Writes `text` to the file `path`; false, leaving no file, when it cannot.
bool WriteFile(const char* path, const std::string& text) {
  std::FILE* out = std::fopen(path, "wb");
  bool written = out != nullptr &&
                 std::fwrite(text.data(), 1, text.size(), out) == text.size();
  if (out != nullptr && std::fclose(out) != 0) written = false;
  if (!written) {
    std::fprintf(stderr, "make_shift_jis_table: cannot write %s\n", path);
    std::remove(path);
  }
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: make_shift_jis_table OUT.inc CODES.inc\n", stderr);
    return 1;
  }
  const iconv_t cd = iconv_open("UTF-32LE", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::fputs("make_shift_jis_table: iconv has no CP932\n", stderr);
    return 1;
  }
  std::vector<uint32_t> single;
  std::vector<int> leads;
  std::vector<std::vector<uint32_t>> rows;
  bool read = ReadSingleBytes(cd, &single, &leads);
  for (size_t i = 0; read && i < leads.size(); ++i) {
    rows.emplace_back();
    read = ReadLeadRow(cd, leads[i], &rows.back());
  }
  iconv_close(cd);
  if (!read) return 1;

  if (!WriteFile(argv[1], TableText(single, leads, rows))) return 1;
  if (!WriteFile(argv[2], CodesText(single, leads, rows))) {
    std::remove(argv[1]);
    return 1;
  }
  return 0;
}
