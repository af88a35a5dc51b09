#pragma once

// The projector scale, applied at once to every window of the program. It is
// Qt's own device pixel ratio, set for every screen: text, pictures and the
// style are drawn at the new size in device pixels, while every widget keeps
// its geometry in the program's own pixels, so the layouts and the pen's
// mapping to raster cells stay exactly as they are.

#include <QObject>

class QWidget;

namespace ocr::ui {

class Zoom : public QObject {
  Q_OBJECT
 public:
  // The one scale of the program.
  static Zoom& Instance();

  // In percent; 100 until one is applied.
  int Scale() const { return scale_; }
  // Every screen drawn at percent now. Each window keeps its size in the
  // program's pixels and its top left corner, then is brought within its
  // screen's free area (windows say how, on Changed, before that).
  void Apply(int percent);
  // The next of kScales above (step +1) or below (step -1) the current
  // scale, or the current one at either end.
  int Next(int step) const;

 signals:
  void Changed(int percent);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Zoom();
  int scale_ = 100;
  bool watchingScreens_ = false;
};

// Moves and, where its minimum allows, shrinks a window so that all of it,
// its frame included, lies in its screen's free area; a window larger than
// the area keeps its top left corner in it. Every window and dialog of the
// program is fitted so as it shows, and again at every new scale.
void FitOnScreen(QWidget* window);

}  // namespace ocr::ui
