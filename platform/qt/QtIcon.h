#pragma once
// Icons of the resources as Qt icons.

#include <QIcon>

#include "platform/core/Types.h"

// Every embedded size of the icon; a drawn stand-in when the program holds no image of it.
QIcon IconFromResource(HICON icon);
