// The editor process's entry: its environment for the toolkit, then the
// toolkit's main function with the editor's application object.

#include "product/swivelo/product/EditorApp.h"
#include "product/swivelo/product/EditorEnvironment.h"

wxIMPLEMENT_APP_NO_MAIN(hx::EditorApp);

int main(int argc, char** argv)
{
    wxDISABLE_DEBUG_SUPPORT();
    // Before wxEntry: the toolkit reads them once, as it starts; the
    // application forgets them again once it has.
    hx::EditorApp::setToolkitEnvironment(hx::EditorEnvironment::prepare());
    return wxEntry(argc, argv);
}
