/*
 * Builds the shared view animations from platform property animations, with names so a new
 * animation of the same name can replace a running one.
 */
#include "core/AnimationUtils.h"

#include "platform/kit/Animation.h"
#include "platform/kit/View.h"

using namespace platform::kit;

void AnimationUtils::shake(View& view)
{
    // Offsets in points that grow smaller and end at 0, so the shake settles back where it
    // started.
    auto animation = PropertyAnimation::keyframes(AnimatableProperty::TranslationX, { -10, 10, -10, 10, -5, 5, -3, 3, 0 }, kShakeDuration);
    animation.curve = AnimationCurve::Linear;
    view.addAnimation("shake", std::move(animation));
}

void AnimationUtils::cardAppear(View& view, std::function<void(bool)> completion)
{
    auto scale = PropertyAnimation::basic(AnimatableProperty::Scale, 0.8, 1, kCardAppearDuration);
    // The wrapper lets callers pass an empty completion.
    scale.completion = [completion = std::move(completion)](bool finished) {
        if (completion)
            completion(finished);
    };
    auto alpha = PropertyAnimation::basic(AnimatableProperty::Alpha, 0, 1, kCardAppearDuration);
    // Starts the view hidden for the fade, then sets the model alpha to 1 so the view stays
    // visible after the animation ends.
    view.setAlpha(0);
    view.addAnimation("cardAppearAlpha", std::move(alpha));
    view.addAnimation("cardAppearScale", std::move(scale));
    view.setAlpha(1);
}
