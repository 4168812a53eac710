/*
 * Writes a PDF by driving a QPainter on a QPdfWriter and handing views a QtPainter over it. The
 * constructor opens the file and begins painting the first page, newPage() moves on, and finish(),
 * also run by the destructor, ends painting and reports whether writing succeeded.
 */
#include "platform/kit/PdfDocument.h"

#include "platform/kit/Application.h"
#include "platform/kit/Geometry.h"
#include "platform/kit/Painter.h"
#include "platform/kit/QtBackend_p.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <memory>
#include <string>

namespace platform::kit {

// Members are destroyed in reverse order: the kit painter, then the QPainter, then the writer it
// paints on.
struct PdfDocument::Impl {
    std::unique_ptr<QPdfWriter> writer;
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<QtPainter> kit;
    bool ok = true;
};

PdfDocument::PdfDocument(const std::string& path, Size pageSize)
    : m(std::make_unique<Impl>())
    , m_size(pageSize)
{
    Application::ensure();
    m->writer = std::make_unique<QPdfWriter>(QString::fromStdString(path));
    // At 72 dpi one device unit is one point, so page sizes and drawing coordinates need no
    // scaling.
    m->writer->setResolution(72); // one point per device unit
    m->writer->setPageSize(QPageSize(QSizeF(pageSize.width, pageSize.height), QPageSize::Point));
    m->writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    m->painter = std::make_unique<QPainter>();
    m->ok = m->painter->begin(m->writer.get());
    m->kit = std::make_unique<QtPainter>(*m->painter, nullptr);
}

PdfDocument::~PdfDocument()
{
    finish();
}

bool PdfDocument::isValid() const { return m->ok && m->painter && m->painter->isActive(); }

Painter& PdfDocument::painter() { return *m->kit; }

void PdfDocument::newPage()
{
    if (m->painter && m->painter->isActive()) {
        m->writer->newPage();
        // Drops any transform left over from the previous page.
        m->painter->resetTransform();
    }
}

bool PdfDocument::finish()
{
    if (m->painter && m->painter->isActive()) {
        // The kit painter wraps the QPainter, so it goes before painting ends; a second call finds
        // the painter inactive and returns the stored result.
        m->kit.reset();
        m->ok = m->painter->end() && m->ok;
    }
    return m->ok;
}

} // namespace platform::kit
