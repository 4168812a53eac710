/*
 * Forward declarations of the kit's geometry, drawing, text, view, gesture and animation types, so
 * headers can name them by pointer or reference without including their definitions.
 */
#pragma once

namespace platform::kit {

struct Point;
struct Size;
struct Rect;
struct EdgeInsets;
struct Transform;
class Color;
class Path;
struct Font;
class AttributedText;
class TextLayout;
class Image;
class Painter;
class View;
class Window;
class Label;
class ImageView;
class Button;
class Control;
class ShapeView;
class GradientView;
class BlurView;
struct Touch;
class GestureRecognizer;
class TapGestureRecognizer;
class PanGestureRecognizer;
class LongPressGestureRecognizer;
struct PropertyAnimation;
struct DeviceProfile;
class TestDriver;

} // namespace platform::kit
