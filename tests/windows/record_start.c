/* Stands in for the Windows game in the tests that run it through Wine: writes the arguments it
   was started with, one a line, then "in" and its working folder, and then "32-bit" or "64-bit"
   as it was built, into "started.txt" in that folder, with Unix line ends. The width tells the
   tests which of the two builds Wine really ran. The file appears in one step, complete. */
#include <direct.h>
#include <stdio.h>

int main(int argc, char** argv)
{
    char folder[4096];
    FILE* out = fopen("started.tmp", "wb");
    if (!out)
        return 1;
    for (int i = 1; i < argc; ++i)
        fprintf(out, "%s\n", argv[i]);
    fprintf(out, "in %s\n", _getcwd(folder, sizeof folder) ? folder : "?");
    fprintf(out, "%d-bit\n", (int)(sizeof(void*) * 8));
    if (fclose(out) != 0)
        return 1;
    return rename("started.tmp", "started.txt") != 0;
}
