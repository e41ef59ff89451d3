#pragma once

// The framed panel's logic: its nine properties with their setter bounds,
// the values of a new instance, their persistence in the host's property
// store, and when the panel repaints.  The paint itself is DrawFrame
// (frame_painting.h), drawn on the surface the host hands out.
//
// Every setter stores, reports the property as changed and repaints, also
// when the value does not change.  Reading a property draws nothing.

#include <cstdint>
#include <string_view>

#include "controls/frame_painting.h"
#include "controls/property_store.h"
#include "controls/raster_surface.h"

namespace rindova {

class FramedPanelHost {
 public:
  virtual ~FramedPanelHost() = default;
  // The background colour the hosting window reports now.
  virtual Colour ambientBackground() const = 0;
  // The panel's size in twips.
  virtual Size sizeTwips() const = 0;
  // Twips per pixel of the surface: 15 / the screen's pixel ratio.
  virtual double twipsPerPixel() const { return kTwipsPerPixel; }
  // The persistent surface the panel is drawn on, of the panel's size.
  virtual RasterSurface& surface() = 0;
  // A paint has finished: show the surface.
  virtual void painted() = 0;
  // The stored properties are out of date for `name`.
  virtual void propertyChanged(std::string_view name) = 0;
};

// The shadow depth's upper bound.  A set above it stores the bound.
inline constexpr std::int16_t kMaxShadowDepth = 50;

class FramedPanel {
 public:
  // A panel with the values of a new instance (FillColour and BackColour
  // the host's ambient background now); nothing is painted.
  explicit FramedPanel(FramedPanelHost& host);

  const FrameProperties& properties() const { return properties_; }

  std::int32_t frameStyle() const { return properties_.frame_style; }
  void setFrameStyle(std::int32_t value);
  std::int16_t shadowOpacity() const { return properties_.shadow_opacity; }
  // Held to 0..100.
  void setShadowOpacity(std::int16_t value);
  bool showShadow() const { return properties_.show_shadow; }
  void setShowShadow(bool value);
  std::int16_t shadowDepth() const { return properties_.shadow_depth; }
  // Held to 2..kMaxShadowDepth.
  void setShadowDepth(std::int16_t value);
  // Repaint: DrawFrame on the host's surface.
  void refresh();
  Colour fillColour() const { return properties_.fill_colour; }
  void setFillColour(Colour value);
  Colour backColour() const { return properties_.back_colour; }
  void setBackColour(Colour value);
  std::int32_t backColourIs() const { return properties_.back_colour_is; }
  void setBackColourIs(std::int32_t value);
  Colour borderColour() const { return properties_.border_colour; }
  void setBorderColour(Colour value);
  std::int16_t cornerDepth() const { return properties_.corner_depth; }
  // Held to 0..50.
  void setCornerDepth(std::int16_t value);

  // Reads the nine stored values in member order, each taken as it is,
  // without the setters' bounds, then repaints once.  A stored value that
  // cannot be converted leaves its property as it was.
  void readProperties(const PropertyStore& store);
  // Writes the nine values in the same order, each with its default.
  void writeProperties(PropertyStore& store) const;

  // Notifications: both repaint.
  void resized();
  void ambientChanged();

 private:
  void changed(std::string_view name);

  FramedPanelHost& host_;
  FrameProperties properties_;
};

}  // namespace rindova
