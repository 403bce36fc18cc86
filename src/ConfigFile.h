#pragma once

#include <optional>
#include <vector>
#include <wx/convauto.h>
#include <wx/string.h>

// A configuration file of KEY=VALUE lines as its user wrote it. It is read in the encoding found
// in it (UTF-8 with or without a byte-order mark, UTF-16 or UTF-32 with one, or else single
// bytes) and written back in that encoding, with that mark and with the line end of its first
// line. Values are taken as they stand, without escapes or references. Only the lines before the
// first [section] hold keys. Writing a key rewrites its line, or adds one after the last key;
// every other line stays as it was.
class ConfigFile
{
public:
    // Reads the file. A missing file is an empty one; one that cannot be read is reported, and
    // saving will then not overwrite it.
    explicit ConfigFile(const wxString& name);

    // The text after the '=' and the blanks behind it, or the default when the key is absent.
    wxString Read(const wxString& key, const wxString& defaultValue) const;
    void Write(const wxString& key, const wxString& value);
    // Replaces the file's content with the lines; false, with the error logged, when it could
    // not be written.
    bool Save() const;

private:
    struct Entry
    {
        wxString key;
        wxString value;
    };
    static std::optional<Entry> EntryOf(const wxString& line);
    size_t KeysEnd() const;
    std::optional<size_t> FindLine(const wxString& key) const;
    bool Encode(std::string& bytes) const;

    wxString m_name;
    bool m_readable = true;
    std::vector<wxString> m_lines;
    wxString m_lineEnd = "\n";
    bool m_endsWithLineEnd = true;
    wxBOM m_byteOrderMark = wxBOM_None;
    wxFontEncoding m_encoding = wxFONTENCODING_UTF8;
};
