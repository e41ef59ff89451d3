#include "browse/image_viewer.h"

#include <cmath>

#include "browse/image_viewer_layout.h"
#include "browse/thumbnail_grid.h"
#include "core/file_exists.h"
#include "core/result_list_file.h"
#include "shell/zoom_and_link.h"

namespace rindova {

namespace {

constexpr Colour kWhite = 0x00FFFFFF;

Size inScreenPixels(Size layout, double ratio) {
  return {static_cast<int>(std::lround(layout.width * ratio)),
          static_cast<int>(std::lround(layout.height * ratio))};
}

}  // namespace

ViewerControls::ViewerControls(Window& window) : picture(window.picture("Pic_A")) {}

ImageViewer::ImageViewer(WindowServices& ui, SharedValues& shared) : ui_(ui), shared_(shared) {}

std::string ImageViewer::title(Size picture, const std::string& path) {
  return std::to_string(picture.width) + "*" + std::to_string(picture.height) + " " + path;
}

Point ImageViewer::centred(Size client, Size picture) {
  return {(client.width - picture.width) / 2, (client.height - picture.height) / 2};
}

void ImageViewer::run() {
  window_ = ui_.createWindow(viewerWindowDesign(), *this);
  controls_ = std::make_unique<ViewerControls>(*window_);
  load();
  window_->showModal();
  controls_.reset();
  window_.reset();
}

void ImageViewer::load() {
  auto& window = *window_;
  const Size screen = ui_.screenTwips();
  window.setOuterSizePixels(
      {screen.width / ui_.twipsPerPixelX(), screen.height / ui_.twipsPerPixelY()});
  window.setBackColour(kWhite);
  window.moveTwips({0, 0});

  auto& picture = controls_->picture;
  picture.loadPicture(shared_.ViewPath);
  const std::optional<Size> decoded = picture.pictureSize();
  window.setCaption(title(decoded.value_or(kViewerEmptyPicture), shared_.ViewPath));
  // Centred in screen pixels: a picture pixel is a screen pixel, and the
  // empty box keeps its layout size.
  const double ratio = window.pixelRatio();
  const Size client = window.clientSizePixels();
  const Size shown = decoded.value_or(inScreenPixels(kViewerEmptyPicture, ratio));
  picture.moveScreenPixels(centred(inScreenPixels(client, ratio), shown));

  readAnchorPoint(ui_, OpenX, OpenY);
  AnimateOpen(ui_, window, OpenX, OpenY);
}

void ImageViewer::unload() {
  if (!window_) return;
  AnimateClose(ui_, *window_, OpenX, OpenY);
  window_->unload();
}

void ImageViewer::handleEvent(const Event& event) {
  const bool surface_click = event.control.empty() && event.kind == EventKind::Click;
  const bool picture_press = event.control == "Pic_A" && event.kind == EventKind::MouseDown;
  const bool close_box = event.control.empty() && event.kind == EventKind::Close;
  if (surface_click || picture_press || close_box) unload();
}

void cellDoubleClick(MainContext& ctx, int n) {
  if (!isCell(n) || scanRunning(ctx)) return;
  ctx.shared.ViewPath = ctx.state.PagePaths[n];
  if (!FileExists(ctx.files, ctx.shared.ViewPath)) return;
  ImageViewer viewer(ctx.ui, ctx.shared);
  viewer.run();
}

}  // namespace rindova
