#pragma once

// Internal to the kit's Qt backend: the Painter over a QPainter.

#include "platform/kit/Painter.h"

#include <QPainter>

#include <vector>

namespace platform::kit {

class QtPainter final : public Painter {
public:
    // `image` (optional) is the device when it is a bitmap: backdrop blur reads it back.
    QtPainter(QPainter& painter, QImage* image);

    void save() override;
    void restore() override;
    void concat(const Transform& t) override;
    Transform transform() const override;
    void multiplyOpacity(double alpha) override;
    double opacity() const override;
    void clipToRect(const Rect& r) override;
    void clipToPath(const Path& p) override;
    void fillPath(const Path& p, const Color& c, BlendMode mode) override;
    void fillPath(const Path& p, const LinearGradient& g) override;
    void strokePath(const Path& p, const Color& c, const StrokeStyle& style) override;
    void drawImage(const Image& image, const Rect& dest, const Color* tint) override;
    void drawText(const TextLayout& layout, Point origin) override;
    void drawShadow(const Path& shape, const Color& c, double blurRadius, Point offset) override;
    void blurBackdrop(const Rect& rect, double radius) override;

    QPainter& qpainter() { return m_painter; }

private:
    QPainter& m_painter;
    QImage* m_image;
};

} // namespace platform::kit
