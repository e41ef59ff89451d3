#include "browse/image_viewer.h"

#include <algorithm>
#include <cmath>

#include "browse/image_viewer_layout.h"
#include "browse/page_navigation.h"
#include "browse/thumbnail_grid.h"
#include "core/file_exists.h"
#include "core/page_grid.h"
#include "core/result_list_file.h"
#include "shell/zoom_and_link.h"

namespace rindova {

namespace {

constexpr Colour kWhite = 0x00FFFFFF;

Size inScreenPixels(Size layout, double ratio) {
  return {static_cast<int>(std::lround(layout.width * ratio)),
          static_cast<int>(std::lround(layout.height * ratio))};
}

// The path of result n for the viewer.  Inside a page display the list file
// is open and stays so; otherwise it is opened for the read and closed again.
std::string viewerResultPath(MainContext& ctx, std::int32_t n) {
  const bool open = ctx.state.PagesFromMemory || ctx.files.openFileLength(kListFile).has_value();
  if (!open && !openResultsForPage(ctx)) return {};
  std::string path = resultPath(ctx, n);
  if (!open) ctx.files.closeAll();
  return path;
}

// The results around cell n, when the cell shows the result its place on
// the page stands for.
ViewerResults resultsAround(MainContext& ctx, int n) {
  const std::int32_t count = std::min(ctx.state.FileCount, kAddressableRecords);
  const std::int32_t shown = (ctx.controls.page_bar.value() - 1) * kCellsPerPage + n;
  if (shown < 1 || shown > count) return {};
  ViewerResults results{shown, count, [&ctx](std::int32_t k) { return viewerResultPath(ctx, k); }};
  if (results.path(shown) != ctx.state.PagePaths[n]) return {};
  return results;
}

// Shows the page of result `shown` when it is not the one shown.
void followToPage(MainContext& ctx, std::int32_t shown) {
  if (shown < 1 || ctx.ended) return;
  const int page = (shown - 1) / kCellsPerPage + 1;
  auto& bar = ctx.controls.page_bar;
  if (page == bar.value() || !bar.setValue(page)) return;
  pageButtonClick(ctx);
}

}  // namespace

ViewerControls::ViewerControls(Window& window) : picture(window.picture("Pic_A")) {}

ImageViewer::ImageViewer(WindowServices& ui, SharedValues& shared, ViewerResults results)
    : ui_(ui), shared_(shared), results_(std::move(results)) {}

std::string ImageViewer::title(Size picture, const std::string& path) {
  return std::to_string(picture.width) + "*" + std::to_string(picture.height) + " " + path;
}

Point ImageViewer::centred(Size client, Size picture) {
  return {(client.width - picture.width) / 2, (client.height - picture.height) / 2};
}

Size ImageViewer::fitted(Size picture, Size bound) {
  if (picture.width <= bound.width && picture.height <= bound.height) return picture;
  if (bound.width < 1 || bound.height < 1 || picture.width < 1 || picture.height < 1)
    return picture;
  const std::int64_t w = picture.width, h = picture.height;
  // Which side meets the bound first: compare w / h with the bound's ratio.
  if (w * bound.height >= h * bound.width)
    return {bound.width, static_cast<int>(std::max<std::int64_t>(1, h * bound.width / w))};
  return {static_cast<int>(std::max<std::int64_t>(1, w * bound.height / h)), bound.height};
}

void ImageViewer::run() {
  window_ = ui_.createWindow(viewerWindowDesign(), *this);
  controls_ = std::make_unique<ViewerControls>(*window_);
  load();
  window_->showModal();
  controls_.reset();
  window_.reset();
}

// The work area is the screen where no window manager keeps a panel.
void ImageViewer::load() {
  auto& window = *window_;
  const Rect area = ui_.workAreaPixels();
  window.setOuterSizePixels({area.right - area.left, area.bottom - area.top});
  window.setBackColour(kWhite);
  window.moveTwips({area.left * ui_.twipsPerPixelX(), area.top * ui_.twipsPerPixelY()});
  showPicture();
  readAnchorPoint(ui_, OpenX, OpenY);
  AnimateOpen(ui_, window, OpenX, OpenY);
}

void ImageViewer::showPicture() {
  auto& picture = controls_->picture;
  // A picture that cannot be loaded shows the empty box, not the last one.
  picture.clearPicture();
  picture.loadPicture(shared_.ViewPath);
  window_->setCaption(title(picture.pictureSize().value_or(kViewerEmptyPicture), shared_.ViewPath));
  placePicture();
}

// Centred in screen pixels: a picture pixel is a screen pixel (at the
// natural size), and the empty box keeps its layout size.
void ImageViewer::placePicture() {
  auto& picture = controls_->picture;
  const double ratio = window_->pixelRatio();
  const Size client = inScreenPixels(window_->clientSizePixels(), ratio);
  const std::optional<Size> decoded = picture.pictureSize();
  std::optional<Size> scaled;
  if (fitted_ && decoded && fitted(*decoded, client) != *decoded) scaled = fitted(*decoded, client);
  if (decoded) picture.showScaledTo(scaled);
  const Size shown = scaled.value_or(decoded.value_or(inScreenPixels(kViewerEmptyPicture, ratio)));
  picture.moveScreenPixels(centred(client, shown));
}

void ImageViewer::step(int by) {
  if (results_.shown < 1 || !results_.path) return;
  const std::int32_t next = results_.shown + by;
  if (next < 1 || next > results_.count) return;
  results_.shown = next;
  shared_.ViewPath = results_.path(next);
  showPicture();
}

void ImageViewer::unload() {
  if (!window_) return;
  AnimateClose(ui_, *window_, OpenX, OpenY);
  window_->unload();
}

void ImageViewer::handleEvent(const Event& event) {
  if (!window_) return;
  if (event.control.empty() && event.kind == EventKind::KeyDown) {
    switch (event.key) {
      case Key::Escape:
      case Key::Enter:
      case Key::Space:
        unload();
        return;
      case Key::Left:
      case Key::PageUp:
        step(-1);
        return;
      case Key::Right:
      case Key::PageDown:
        step(+1);
        return;
      case Key::F:
        fitted_ = !fitted_;
        placePicture();
        return;
      default:
        return;
    }
  }
  const bool surface_click = event.control.empty() && event.kind == EventKind::Click;
  const bool picture_press = event.control == "Pic_A" && event.kind == EventKind::MouseDown;
  const bool close_box = event.control.empty() && event.kind == EventKind::Close;
  if (surface_click || picture_press || close_box) unload();
}

void cellDoubleClick(MainContext& ctx, int n) {
  if (!isCell(n) || scanRunning(ctx)) return;
  ctx.shared.ViewPath = ctx.state.PagePaths[n];
  if (!FileExists(ctx.files, ctx.shared.ViewPath)) return;
  ImageViewer viewer(ctx.ui, ctx.shared, resultsAround(ctx, n));
  viewer.run();
  followToPage(ctx, viewer.shownResult());
}

}  // namespace rindova
