#pragma once

#include "platform/kit/Geometry.h"

#include <memory>
#include <string>

namespace platform::kit {

class Painter;

// A PDF file written page by page through a Painter. Page sizes are in points (1/72 inch); the
// file's page box is rounded to whole points. Usable from any one thread at a time (a word list is
// rendered in the background); text laid out on that thread may be drawn into it.
class PdfDocument {
public:
    PdfDocument(const std::string& path, Size pageSize);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // Whether the file could be opened for writing; drawing into an invalid document does nothing.
    bool isValid() const;
    // The painter of the current page (the first page exists from the start).
    Painter& painter();
    void newPage();
    // Finishes the file; false when it could not be written.
    bool finish();
    Size pageSize() const { return m_size; }

private:
    struct Impl;
    std::unique_ptr<Impl> m;
    Size m_size;
};

} // namespace platform::kit
