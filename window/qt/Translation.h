#pragma once

// Loads Qt's own Bulgarian words (a text box's context menu, the buttons of a
// message box) whatever the locale: the whole interface is Bulgarian. Call it
// once the application object exists; false when the translation is missing.
bool loadQtBulgarianTranslation();
