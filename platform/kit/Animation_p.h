#pragma once

// Internal to the kit: the running animations of one view.

#include "platform/base/RunLoop.h"
#include "platform/kit/Animation.h"
#include "platform/kit/Image.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::kit {

struct AnimationGroup {
    int remaining = 0;
    bool finished = true;
    AnimationCompletion completion;
    // One member ended; runs the completion on a later turn once all have.
    void memberEnded(bool finished);
};

struct ActiveAnimation {
    std::string key; // "" for block animations
    PropertyAnimation params;
    bool isColor = false;
    double from = 0;
    double to = 0;
    bool toModel = false; // `to` follows the model value
    Color fromColor;
    Color toColor;
    double startTime = 0; // seconds, delay included
    bool blocksInteraction = false;
    std::shared_ptr<AnimationGroup> group;
    platform::Cancellable endTimer;

    double totalDuration() const; // infinity when it repeats forever
    // Progress 0…1 (may overshoot for springs) at `now`.
    double progress(double now) const;
    double value(double now, double model) const;
    Color color(double now) const;
};

struct ViewAnimations {
    View* view = nullptr;
    std::vector<std::shared_ptr<ActiveAnimation>> list;

    Image transitionSnapshot;
    double transitionStart = 0;
    double transitionDuration = 0;
    std::shared_ptr<AnimationGroup> transitionGroup;
    platform::Cancellable transitionTimer;

    ~ViewAnimations();
    bool isEmpty() const { return list.empty() && transitionSnapshot.isNull(); }
    bool touches(AnimatableProperty p) const;
    bool touchesTransform() const;
    double value(AnimatableProperty p, double model, double now) const;
    Color color(AnimatableProperty p, const Color& model, double now) const;
    // Ends an animation (finished or interrupted): removes it and tells its group.
    void end(const std::shared_ptr<ActiveAnimation>& a, bool finished);
    void add(std::shared_ptr<ActiveAnimation> a);
    void endTransition(bool finished);
    double transitionProgress(double now) const;
};

double animationNow();

// Called by View setters; creates animations inside an animation block.
void captureAnimatableChange(View& view, AnimatableProperty p, double presentation, double from, double to);
void captureAnimatableColorChange(View& view, AnimatableProperty p, const Color& presentation, const Color& from, const Color& to);

} // namespace platform::kit
