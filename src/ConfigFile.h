#pragma once

#include <optional>
#include <vector>
#include <wx/convauto.h>
#include <wx/string.h>

// A configuration file of KEY=VALUE lines as its user wrote it. It is read in the encoding found
// in it (UTF-8 with or without a byte-order mark, UTF-16 or UTF-32 with one, or else single
// bytes) and written back in that encoding, with that mark and with each line's own line end.
// Values are taken as they stand, without escapes or references. Keys are those of the root
// group, as wxFileConfig reads them: their names match in any case, and they stand before the
// first [section] or after a section line that leads back to the root, such as [] or [/].
// Writing a key rewrites its line, or adds one after the last root key (without one, after the
// last section line back to the root, or else first); every other line stays as it was.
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
    struct Line
    {
        wxString text;
        // Empty for a last line without line end.
        wxString end;
    };
    struct Entry
    {
        wxString key;
        wxString value;
    };
    // The lines of the root group that matter for its keys.
    struct RootLines
    {
        std::vector<size_t> keys;
        std::optional<size_t> lastSection;
    };
    static std::optional<Entry> EntryOf(const wxString& line);
    static std::optional<bool> SectionLeadsToRoot(const wxString& line);
    RootLines FindRootLines() const;
    std::vector<size_t> LinesOf(const wxString& key) const;
    void InsertLine(size_t at, const wxString& text);
    bool Encode(std::string& bytes) const;

    wxString m_name;
    bool m_readable = true;
    std::vector<Line> m_lines;
    wxString m_firstLineEnd = "\n";
    wxBOM m_byteOrderMark = wxBOM_None;
    wxFontEncoding m_encoding = wxFONTENCODING_UTF8;
};
