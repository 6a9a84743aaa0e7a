#pragma once

#include <QString>
#include <functional>

// The removable medium that stands for drive A:.

namespace archive {

// The root ("/media/usb/") of the removable medium that stands for drive A:,
// or empty text when none is mounted.
QString RemovableMediumRoot();
// Replaces how the medium is found (tests); an empty function restores the
// lookup of the mounted volumes.
void setRemovableMediumLocator(std::function<QString()> locator);
// The first mounted removable volume, by the kernel's removable flag of its
// disk or by a mount point under /media or /run/media.
QString FirstRemovableVolume();

} // namespace archive
