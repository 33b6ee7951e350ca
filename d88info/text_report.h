// SPDX-License-Identifier: MIT
// d88info's text report, on standard output (its layout is described in
// man/d88info.1).

#ifndef D88INFO_TEXT_REPORT_H_
#define D88INFO_TEXT_REPORT_H_

#include "d88info/survey.h"
#include "diskimage/d88_reader.h"

// The lines of a file: its path, size, format and image count, and the
// findings of the file as a whole; after a blank line unless it is the
// first file.
void PutFile(const char* path, const FileSurvey& file, bool first);

// The lines of an image of a file of `format`.
void PutImage(const ImageSurvey& image, diskimage::ImageFormat format);

#endif  // D88INFO_TEXT_REPORT_H_
