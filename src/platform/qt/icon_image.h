// The program's 16-colour icon resource as a Qt image and window icon.
#pragma once

#include "platform/win_resources.h"

#include <QIcon>
#include <QImage>

// The icon's pixels in 32-bit ARGB; palette index 0 is transparent.
QImage ImageFromIcon(const IconImage& image);

// The 16-colour icon as a window icon; palette index 0 is transparent.
QIcon IconFromImage(const IconImage& image);
