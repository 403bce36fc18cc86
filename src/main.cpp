// The process entry point: hands over to the framework, which creates LauncherApp.
#include <wx/app.h>

wxIMPLEMENT_WXWIN_MAIN
