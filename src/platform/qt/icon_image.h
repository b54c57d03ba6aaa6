// The program's 16-colour icon resource as a Qt image.
#pragma once

#include "platform/win_resources.h"

#include <QImage>

// The icon's pixels in 32-bit ARGB; palette index 0 is transparent.
QImage ImageFromIcon(const IconImage& image);
