/*
 * Defines the virtual destructor once, outside the header that declares it.
 */
#include "LogViewer.h"

LogViewer::~LogViewer() = default;
