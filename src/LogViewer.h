// An empty polymorphic class.
#pragma once

class LogViewer
{
public:
    virtual ~LogViewer();
};
