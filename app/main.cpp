// The program's entry point: the toolkit creates and runs the application object.
#include "gui/shell/Application.h"

wxIMPLEMENT_APP(Voruzo::Application);
