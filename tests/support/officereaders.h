// Reading what the exporters write with the programs their users open it in: LibreOffice
// headless (conversions to ODT, PDF and CSV, each run with its own profile so that parallel
// tests do not share one), poppler's pdftotext and pdfinfo, and /usr/bin/python3 with xlrd.
// Use QM_NEED_TOOL(HaveSoffice(), "soffice") and the like first.
#pragma once

#include "tests/support/peers.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace qm::test {

// Runs a shell command and returns its standard output; status gets its exit status.
inline std::string RunShell(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        if (status) *status = -1;
        return out;
    }
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0)
        out.append(buf.data(), n);
    const int rc = ::pclose(pipe);
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

inline std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

inline bool HaveProgram(const std::string& name) {
    int st = 0;
    RunShell("command -v " + name + " >/dev/null 2>&1", &st);
    return st == 0;
}
inline bool HaveSoffice() {
    return HaveProgram("soffice");
}
inline bool HavePoppler() {
    return HaveProgram("pdftotext") && HaveProgram("pdfinfo");
}
inline bool HaveXlrd() {
    int st = 0;
    RunShell("/usr/bin/python3 -c 'import xlrd' >/dev/null 2>&1", &st);
    return st == 0;
}
inline bool HaveUno() {
    int st = 0;
    RunShell("/usr/bin/python3 -c 'import uno' >/dev/null 2>&1", &st);
    return st == 0 && HaveSoffice();
}

// Converts a file with LibreOffice headless ("odt", "pdf", "csv:Text - txt - csv (StarCalc):44,34,76")
// into outDir; returns the path of the result (empty when it failed).
inline std::filesystem::path SofficeConvert(const std::filesystem::path& file, const std::string& to,
                                            const std::filesystem::path& outDir) {
    const std::filesystem::path profile = outDir / "lo-profile";
    const std::string cmd = "HOME=" + ShellQuote(outDir.string()) + " soffice -env:UserInstallation=file://" +
                            profile.string() + " --headless --norestore --convert-to " + ShellQuote(to) + " --outdir " +
                            ShellQuote(outDir.string()) + " " + ShellQuote(file.string()) + " >/dev/null 2>&1";
    int st = 0;
    RunShell(cmd, &st);
    const std::string ext = to.substr(0, to.find(':'));
    const std::filesystem::path result = outDir / (file.stem().string() + "." + ext);
    return std::filesystem::exists(result) ? result : std::filesystem::path();
}

// content.xml of an ODF file.
inline std::string OdfContent(const std::filesystem::path& odf) {
    return RunShell("/usr/bin/python3 -c " +
                    ShellQuote("import sys, zipfile; "
                               "sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read('content.xml').decode())") +
                    " " + ShellQuote(odf.string()));
}

inline std::string PdfText(const std::filesystem::path& pdf) {
    return RunShell("pdftotext -layout " + ShellQuote(pdf.string()) + " -");
}
// The text with every run of blanks, tabs and line ends made one blank (pdftotext keeps
// neither the blanks between words nor the lines as written).
inline std::string Squeeze(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
        if (blank && (out.empty() || out.back() == ' ')) continue;
        out += blank ? ' ' : c;
    }
    return out;
}

inline std::string PdfInfo(const std::filesystem::path& pdf) {
    return RunShell("pdfinfo " + ShellQuote(pdf.string()));
}

// Runs a Python snippet with /usr/bin/python3; argv[1] is the file.
inline std::string RunPython(const std::string& code, const std::filesystem::path& file, int* status = nullptr) {
    return RunShell("/usr/bin/python3 -c " + ShellQuote(code) + " " + ShellQuote(file.string()) + " 2>&1", status);
}

// The page count and whether the pages are landscape A4, from pdfinfo's output.
inline int PdfPages(const std::string& info) {
    const size_t p = info.find("Pages:");
    return p == std::string::npos ? 0 : std::atoi(info.c_str() + p + 6);
}
inline bool PdfLandscapeA4(const std::string& info) {
    return info.find("841.89 x 595.3") != std::string::npos;
}
inline bool PdfPortraitA4(const std::string& info) {
    return info.find("595.3") != std::string::npos && info.find("x 841.89") != std::string::npos;
}

inline std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace qm::test
