#pragma once
// Icon 128, the application's icon: PNG images of its sizes, embedded in the program at build
// time from res/icons/ziffrant-<size>.png.

#include "platform/core/Types.h"

struct CIconImage {
  int nSize;  // width and height in pixels
  const unsigned char* pData;
  unsigned nBytes;
};

// The images of an icon, smallest first; count 0 (and nullptr) for an icon without images.
const CIconImage* GetIconImages(HICON icon, int* count);
