// ProgramIcon (desktop_identity.h) on Windows: the icon of the program's own resources
// (IDI_ICON1, cmake/windows_resources.cmake), in each size it holds, so that the window shows
// what Explorer and the taskbar show, without an SVG engine. A program without it (a test)
// gets the null icon.

#include <windows.h>

#include <QImage>
#include <QPixmap>

#include "window/desktop_identity.h"

namespace orgvizor {

QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 256}) {
        const auto handle = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"IDI_ICON1",
                                                          IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        if (handle == nullptr) {
            continue;
        }
        const QImage image = QImage::fromHICON(handle);
        DestroyIcon(handle);
        if (!image.isNull()) {
            icon.addPixmap(QPixmap::fromImage(image));
        }
    }
    return icon;
}

}  // namespace orgvizor
