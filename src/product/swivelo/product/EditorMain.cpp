// The editor process's entry: the toolkit's main function with the editor's
// application object.

#include "product/swivelo/product/EditorApp.h"

wxIMPLEMENT_APP(hx::EditorApp);
