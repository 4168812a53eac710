#pragma once

#include "platform/kit/View.h"

namespace platform::kit {

// A spinning wheel of spokes; hidden while stopped unless told otherwise.
class ActivityIndicator : public View {
public:
    explicit ActivityIndicator(double size = 20);
    const char* className() const override { return "ActivityIndicator"; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    bool hidesWhenStopped = true;
    Color color = Color::gray();
    Size sizeThatFits(Size) const override { return { m_size, m_size }; }
    void draw(Painter& painter) override;

private:
    double m_size;
    bool m_animating = false;
};

} // namespace platform::kit
