/*
 * Holds a panel's settings and turns a change of one into a host notification and a full redraw. A
 * setter stores its value, then goes through changed(), which tells the host and calls refresh().
 * That collects the ambient colour, size and scale from the host and has DrawFrame paint the
 * host's surface. Loading writes the fields directly instead, with one redraw at the end. The host
 * is held by reference, so it must outlive the panel.
 */
#include "controls/framed_panel.h"

#include <algorithm>

namespace rindova {

// Asks the host for its ambient background at once, so the host must be able to answer before the
// panel exists.
FramedPanel::FramedPanel(FramedPanelHost& host) : host_(host) {
  properties_.shadow_opacity = 50;
  properties_.shadow_depth = 5;
  properties_.fill_colour = host_.ambientBackground();
  properties_.back_colour = host_.ambientBackground();
  properties_.show_shadow = true;
  properties_.back_colour_is = 0;
  properties_.frame_style = 1;
  properties_.border_colour = 0;
  properties_.corner_depth = 10;
}

// Call after the field is set: both the host's handler and the repaint then see the new value.
void FramedPanel::changed(std::string_view name) {
  host_.propertyChanged(name);
  refresh();
}

void FramedPanel::setFrameStyle(std::int32_t value) {
  properties_.frame_style = value;
  changed("FrameStyle");
}

void FramedPanel::setShadowOpacity(std::int16_t value) {
  properties_.shadow_opacity = std::clamp<std::int16_t>(value, 0, 100);
  changed("ShadowOpacity");
}

void FramedPanel::setShowShadow(bool value) {
  properties_.show_shadow = value;
  changed("ShowShadow");
}

// The lower bound is 2 here, while loading accepts a stored 1 and DrawFrame draws it as 1; setting
// 1 stores 2.
void FramedPanel::setShadowDepth(std::int16_t value) {
  properties_.shadow_depth = std::clamp<std::int16_t>(value, 2, kMaxShadowDepth);
  changed("ShadowDepth");
}

void FramedPanel::refresh() {
  // Size, ambient colour and scale are queried again for this paint, so resized() and
  // ambientChanged() need no arguments.
  const Size twips = host_.sizeTwips();
  DrawFrame(host_.surface(), properties_,
            {host_.ambientBackground(), static_cast<double>(twips.width),
             static_cast<double>(twips.height), host_.twipsPerPixel()});
  host_.painted();
}

void FramedPanel::setFillColour(Colour value) {
  properties_.fill_colour = value;
  changed("FillColour");
}

void FramedPanel::setBackColour(Colour value) {
  properties_.back_colour = value;
  changed("BackColour");
}

void FramedPanel::setBackColourIs(std::int32_t value) {
  properties_.back_colour_is = value;
  changed("BackColourIs");
}

void FramedPanel::setBorderColour(Colour value) {
  properties_.border_colour = value;
  changed("BorderColour");
}

void FramedPanel::setCornerDepth(std::int16_t value) {
  properties_.corner_depth = std::clamp<std::int16_t>(value, 0, 50);
  changed("CornerDepth");
}

// The host gets no propertyChanged call from here. The default texts must match those in
// writeProperties, since a value left out there comes back as the default given here.
void FramedPanel::readProperties(const PropertyStore& store) {
  FrameProperties& p = properties_;
  if (auto v = storedInt32(store.read("FrameStyle", "1"))) p.frame_style = *v;
  if (auto v = storedInt16(store.read("ShadowOpacity", "50"))) p.shadow_opacity = *v;
  if (auto v = storedBoolean(store.read("ShowShadow", booleanText(true)))) p.show_shadow = *v;
  if (auto v = storedInt16(store.read("ShadowDepth", "5"))) p.shadow_depth = *v;
  if (auto v = storedColour(store.read("FillColour", wholeText(host_.ambientBackground()))))
    p.fill_colour = *v;
  if (auto v = storedColour(store.read("BackColour", wholeText(host_.ambientBackground()))))
    p.back_colour = *v;
  if (auto v = storedInt32(store.read("BackColourIs", "0"))) p.back_colour_is = *v;
  if (auto v = storedColour(store.read("BorderColour", "0"))) p.border_colour = *v;
  if (auto v = storedInt16(store.read("CornerDepth", "10"))) p.corner_depth = *v;
  refresh();
}

// A colour equal to the ambient background is left out of the store, so a later load under another
// ambient colour takes up that new colour.
void FramedPanel::writeProperties(PropertyStore& store) const {
  const FrameProperties& p = properties_;
  const std::string ambient = wholeText(host_.ambientBackground());
  store.write("FrameStyle", wholeText(p.frame_style), "1");
  store.write("ShadowOpacity", wholeText(p.shadow_opacity), "50");
  store.write("ShowShadow", booleanText(p.show_shadow), booleanText(true));
  store.write("ShadowDepth", wholeText(p.shadow_depth), "5");
  store.write("FillColour", wholeText(p.fill_colour), ambient);
  store.write("BackColour", wholeText(p.back_colour), ambient);
  store.write("BackColourIs", wholeText(p.back_colour_is), "0");
  store.write("BorderColour", wholeText(p.border_colour), "0");
  store.write("CornerDepth", wholeText(p.corner_depth), "10");
}

void FramedPanel::resized() { refresh(); }

void FramedPanel::ambientChanged() { refresh(); }

}  // namespace rindova
