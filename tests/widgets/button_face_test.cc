// The button face drawn with the real state pictures on a QImageSurface:
// the eight slices and the gradient at the sizes that matter, the pictures'
// format, and the shapes of the QImage surface against the in-memory one.

#include "controls/button_face.h"

#include <QFile>
#include <QTest>
#include <array>

#include "controls/frame_painting.h"
#include "controls/memory_surface.h"
#include "window_backend/qimage_surface.h"
#include "window_backend/resources_init.h"
#include "window_backend/state_pictures.h"

using namespace rindova;
using rindova::qt::QImageSurface;
using rindova::qt::statePicture;

Q_DECLARE_METATYPE(rindova::ButtonFace)

namespace {

constexpr std::array<ButtonFace, 6> kFaces = {ButtonFace::Normal,          ButtonFace::HighLight,
                                              ButtonFace::HighLightSelect, ButtonFace::Selected,
                                              ButtonFace::Pressed,         ButtonFace::Disable};

Colour pictureAt(ButtonFace face, int x, int y) {
  return qt::fromQRgb(statePicture(face).image().pixel(x, y));
}

quint32 littleEndian32(const QByteArray& bytes, int at) {
  quint32 v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

}  // namespace

class ButtonFaceTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { qt::initResources(); }

  void statePicturesAreSmallUncompressedBitmaps_data() {
    QTest::addColumn<ButtonFace>("face");
    for (ButtonFace face : kFaces) QTest::newRow(faceName(face).data()) << face;
  }
  void statePicturesAreSmallUncompressedBitmaps() {
    QFETCH(ButtonFace, face);
    QFile file(QStringLiteral(":/rindova/state/%1.bmp").arg(faceName(face).data()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(bytes.size(), 4854);
    QCOMPARE(bytes.left(2), QByteArray("BM"));
    QCOMPARE(littleEndian32(bytes, 10), 54u);   // pixels after the two headers
    QCOMPARE(littleEndian32(bytes, 18), 64u);   // width
    QCOMPARE(littleEndian32(bytes, 22), 25u);   // height, positive: rows bottom-up
    QCOMPARE(static_cast<int>(bytes[28]), 24);  // bits per pixel
    QCOMPARE(littleEndian32(bytes, 30), 0u);    // uncompressed
    const QImage& image = statePicture(face).image();
    QCOMPARE(image.size(), QSize(64, 25));
    // The band's outermost ring is the window background on every picture.
    QCOMPARE(pictureAt(face, 30, 0), kButtonBackground);
    QCOMPARE(pictureAt(face, 0, 12), kButtonBackground);
  }

  void picturesFrameAsDescribed() {
    const Colour dark_blue = rgb(0, 60, 116);
    QCOMPARE(pictureAt(ButtonFace::Normal, 30, 1), dark_blue);
    QCOMPARE(pictureAt(ButtonFace::Selected, 30, 1), dark_blue);
    QCOMPARE(pictureAt(ButtonFace::HighLight, 30, 2), rgb(255, 240, 207));
    QCOMPARE(pictureAt(ButtonFace::HighLight, 30, 22), rgb(229, 151, 0));
    QCOMPARE(pictureAt(ButtonFace::Selected, 30, 2), rgb(206, 231, 255));
    QCOMPARE(pictureAt(ButtonFace::Selected, 30, 22), rgb(105, 130, 238));
    QCOMPARE(pictureAt(ButtonFace::Pressed, 30, 1), kButtonBackground);  // set in by one pixel
    QCOMPARE(pictureAt(ButtonFace::Pressed, 30, 2), dark_blue);
    QCOMPARE(pictureAt(ButtonFace::Disable, 30, 1), rgb(201, 199, 186));
    QVERIFY(pictureAt(ButtonFace::Normal, 1, 1) != dark_blue);  // rounded, blended corners
    QCOMPARE(statePicture(ButtonFace::HighLightSelect).image(),
             statePicture(ButtonFace::HighLight).image());
  }

  // A picture on another background than the one it was drawn for: the
  // outermost ring takes that background, the frame's blended corner pixels
  // blend into it in the same share, and nothing else changes; on its own
  // background a picture is as drawn.  At both resolutions.
  void picturesStandOnTheirButtonsBackground_data() {
    QTest::addColumn<ButtonFace>("face");
    QTest::addColumn<double>("ratio");
    for (double ratio : {1.0, 2.0})
      for (ButtonFace face : kFaces)
        QTest::addRow("%s at %g", faceName(face).data(), ratio) << face << ratio;
  }
  void picturesStandOnTheirButtonsBackground() {
    QFETCH(ButtonFace, face);
    QFETCH(double, ratio);
    const QImage drawn = statePicture(face, ratio).image().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(qt::onBackground(drawn, qt::toQRgb(kButtonBackground)), drawn);
    const QRgb window = qRgb(239, 239, 239);
    const QImage moved = qt::onBackground(drawn, window);
    const QRgb beige = qt::toQRgb(kButtonBackground);
    const int band = static_cast<int>(3 * ratio);
    int blended = 0;
    for (int y = 0; y < drawn.height(); ++y)
      for (int x = 0; x < drawn.width(); ++x) {
        const QRgb was = drawn.pixel(x, y);
        const QRgb now = moved.pixel(x, y);
        const int from_edge = std::min({x, y, drawn.width() - 1 - x, drawn.height() - 1 - y});
        if (was == beige) {
          QCOMPARE(now, window);
        } else if (from_edge >= band) {
          QCOMPARE(now, was);
        } else if (now != was) {
          ++blended;
          // Lighter than before: a share of the beige became the lighter grey.
          QVERIFY(qBlue(now) >= qBlue(was));
        }
      }
    QVERIFY2(blended > 0, "no corner pixel blended into the new background");
    QCOMPARE(moved.pixel(0, 0), window);
  }

  // 375 x 375 twips: corners at their own size, edges of 17 pixels, the
  // gradient in the inner 17 x 17 pixels.
  void squareFaceSlicesAndGradient_data() {
    QTest::addColumn<ButtonFace>("face");
    QTest::addColumn<bool>("flipped");
    for (ButtonFace face : kFaces)
      for (bool flipped : {false, true})
        QTest::addRow("%s%s", faceName(face).data(), flipped ? " flipped" : "") << face << flipped;
  }
  void squareFaceSlicesAndGradient() {
    QFETCH(ButtonFace, face);
    QFETCH(bool, flipped);
    QImageSurface surface({25, 25});
    const CaptionPlacement caption = DrawFace(surface, {375, 375}, &statePicture(face), flipped);
    QCOMPARE(caption.top, 80.0f);
    QCOMPARE(caption.left, 0);
    QCOMPARE(caption.width, 375);
    QCOMPARE(caption.height, 195);
    for (int y = 0; y < 25; ++y) {
      for (int x = 0; x < 25; ++x) {
        const bool left = x < 4, right = x >= 21, top = y < 4, bottom = y >= 21;
        Colour expected;
        if ((left || right) && (top || bottom))
          expected = pictureAt(face, right ? x + 39 : x, y);  // corners at their own size
        else if (top || bottom)
          expected = pictureAt(face, 4, y);  // edges are the same along their length
        else if (left || right)
          expected = pictureAt(face, right ? x + 39 : x, y);  // 17 rows from 17: no stretch
        else
          expected = verticalGradientColour(flipped ? kGradientShade : kGradientLight,
                                            flipped ? kGradientLight : kGradientShade, y, 24);
        if (surface.pixel(x, y) != expected)
          QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3 instead of %4")
                               .arg(x)
                               .arg(y)
                               .arg(surface.pixel(x, y), 6, 16, QChar('0'))
                               .arg(expected, 6, 16, QChar('0'))));
      }
    }
  }

  void gradientRunsFromVertexToVertex() {
    QImageSurface surface({77, 25});
    FillGradient(surface, false);
    QCOMPARE(surface.pixel(0, 0), kGradientLight);
    QCOMPARE(surface.pixel(75, 23), verticalGradientColour(kGradientLight, kGradientShade, 23, 24));
    // Halfway down, each channel halfway in 16 bits: 0xFF00 - 0x3900 / 2 = 0xE280 -> 0xE2.
    QCOMPARE(surface.pixel(40, 12), rgb(226, 226, 235));
    // The last row and column stay cleared.
    QCOMPARE(surface.pixel(76, 10), 0x00FFFFFFu);
    QCOMPARE(surface.pixel(10, 24), 0x00FFFFFFu);
    FillGradient(surface, true);
    QCOMPARE(surface.pixel(0, 0), kGradientShade);
  }

  // 120 twips: the edge slices have no length and the corners meet.
  void facesOf120Twips() {
    const ButtonFace face = ButtonFace::Selected;
    QImageSurface square({8, 8});
    DrawFace(square, {120, 120}, &statePicture(face), false);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        QCOMPARE(square.pixel(x, y), pictureAt(face, x < 4 ? x : x + 56, y < 4 ? y : y + 17));

    QImageSurface tall({8, 25});
    DrawFace(tall, {120, 375}, &statePicture(face), false);
    for (int y = 4; y < 21; ++y) {
      QCOMPARE(tall.pixel(0, y), pictureAt(face, 0, y));
      QCOMPARE(tall.pixel(7, y), pictureAt(face, 63, y));
    }
  }

  // A face lower than 120 twips gets no side edges; nothing is drawn outside.
  void smallerFacesDrawOnlyTheirCorners() {
    QImageSurface surface({5, 5});
    DrawFace(surface, {75, 75}, &statePicture(ButtonFace::Normal), false);
    QCOMPARE(surface.pixel(0, 0), pictureAt(ButtonFace::Normal, 0, 0));
  }

  void sameFaceInState2And3DiffersOnlyByGradient() {
    QImageSurface state2({77, 25});
    QImageSurface state3({77, 25});
    DrawFace(state2, {1155, 375}, &statePicture(ButtonFace::Normal),
             gradientFlippedFor(ButtonState::Highlight, false));
    DrawFace(state3, {1155, 375}, &statePicture(ButtonFace::Normal),
             gradientFlippedFor(ButtonState::Selected, true));
    for (int y = 0; y < 25; ++y)
      for (int x = 0; x < 77; ++x) {
        const bool band = x < 4 || x >= 73 || y < 4 || y >= 21;
        if (band) QCOMPARE(state2.pixel(x, y), state3.pixel(x, y));
      }
    for (int y = 4; y < 21; ++y) {
      QCOMPARE(state2.pixel(30, y), verticalGradientColour(kGradientShade, kGradientLight, y, 24));
      QCOMPARE(state3.pixel(30, y), verticalGradientColour(kGradientLight, kGradientShade, y, 24));
    }
    QVERIFY(state2.pixel(30, 4) != state3.pixel(30, 4));
  }

  // The shapes of the QImage surface are pixel for pixel those of the
  // in-memory one: the main window's panel drawn on both.
  void qimageSurfaceDrawsTheSamePixelsAsMemory() {
    FrameProperties p;
    p.frame_style = 0;
    p.fill_colour = 0x00E0E0E0;
    p.back_colour = 0x00E0E0E0;
    p.back_colour_is = 1;
    p.border_colour = 0x00C000C0;
    const FrameContext context{0x00FFFFFF, 8895, 1455, 15};
    QImageSurface on_image({593, 97});
    MemorySurface in_memory({593, 97});
    DrawFrame(on_image, p, context);
    DrawFrame(in_memory, p, context);
    for (int y = 0; y < 97; ++y)
      for (int x = 0; x < 593; ++x)
        if (on_image.pixel(x, y) != in_memory.pixel(x, y))
          QFAIL(qPrintable(QStringLiteral("pixel %1,%2 differs").arg(x).arg(y)));
    QCOMPARE(on_image.image().format(), QImage::Format_RGB32);
    QCOMPARE(on_image.pixel(593, 0), kNoPixel);
  }
};

QTEST_MAIN(ButtonFaceTest)
#include "button_face_test.moc"
