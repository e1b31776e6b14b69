#include "fbpanels.h"

#include "fbactions.h"
#include "fbtextedit.h"

void registerTextPanels()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // Each panel library adds its registration here.
}
