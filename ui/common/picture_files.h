#pragma once

// What the window says of drawings from other programs, which
// templates/picture_reader reads for it and for the companion alike.

#include <QString>

namespace ocr::ui {

// What the window says after it brought a picture to the field: "Рисунок
// 300 × 200 пикселей уменьшен до 30 × 30 …".
QString ScaledPictureText(int width, int height);

}  // namespace ocr::ui
