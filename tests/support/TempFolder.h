// A temporary folder for file tests, removed with everything in it at the end of the test.
#pragma once

#include <string>

class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }
    std::string pathOf(const std::string& relative) const { return m_path + "/" + relative; }

    // Writes the bytes to the relative path, creating the folders on the way.
    void write(const std::string& relative, const std::string& bytes) const;
    // The whole content of the file, or an empty text when it cannot be read.
    std::string read(const std::string& relative) const;
    bool exists(const std::string& relative) const;

private:
    std::string m_path;
};

// Makes a folder the working directory for its lifetime.
class ScopedWorkingDirectory
{
public:
    explicit ScopedWorkingDirectory(const std::string& path);
    ~ScopedWorkingDirectory();

private:
    std::string m_previous;
};
