// quenlark: the window. The toolkit's standard entry point; in a release build (NDEBUG)
// it disables the assertion handler and sets the log level to informational messages
// before the application object is created.
#include "app/diagnostic_app.h"

wxIMPLEMENT_APP(DiagnosticApp);
