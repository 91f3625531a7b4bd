// Program start: hands the widget bundle to the widget host's runner.
#include "platform/widgetkit/host.hpp"
#include "widgets/widgets.hpp"

int main(int argc, char** argv) { return brisel::wk::runBundle(brisel::BriselWidgets(), argc, argv); }
