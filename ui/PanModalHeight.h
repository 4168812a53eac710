#pragma once

// How tall a bottom sheet is in one of its forms (see PanModalPresentable for the y positions).
struct PanModalHeight {
    enum class Kind {
        maxHeightWithTopInset, // the top lies `value` points below the topSpacing line
        contentHeight, // `value` points of content above the bottom safe-area inset
        contentHeightIgnoringSafeArea, // `value` points from the container's bottom edge
        maxHeight, // the top lies on the topSpacing line
        intrinsicHeight, // the content view's compressed fitting height above the safe area
    };
    Kind kind = Kind::maxHeight;
    double value = 0;

    static PanModalHeight maxHeightWithTopInset(double inset) { return { Kind::maxHeightWithTopInset, inset }; }
    static PanModalHeight contentHeight(double h) { return { Kind::contentHeight, h }; }
    static PanModalHeight contentHeightIgnoringSafeArea(double h) { return { Kind::contentHeightIgnoringSafeArea, h }; }
    static PanModalHeight maxHeight() { return { Kind::maxHeight, 0 }; }
    static PanModalHeight intrinsicHeight() { return { Kind::intrinsicHeight, 0 }; }

    bool hasPayload() const { return kind != Kind::maxHeight && kind != Kind::intrinsicHeight; }
    bool operator==(const PanModalHeight& o) const { return kind == o.kind && (!hasPayload() || value == o.value); }
};
