/*
 * Registers three sets of compiled-in resources, with a static flag that prevents repeats.
 */
#include "dialogs/FramePictures.h"

#include <QtGlobal>

void initDialogPictures()
{
    static bool done = false;
    if (!done) {
        Q_INIT_RESOURCE(images);
        Q_INIT_RESOURCE(pages);
        Q_INIT_RESOURCE(dialogs);
        done = true;
    }
}
