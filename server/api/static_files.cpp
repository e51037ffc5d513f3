/*
 * Loads the console's files into memory once and then answers lookups from a map keyed by the path
 * relative to the root. The constructor walks the folder and keeps what passes its type and size
 * tests; Find only reads the map, so the set stays fixed after construction. ContentTypeFor
 * decides both which files are loaded and the header value stored with them.
 */
#include "server/api/static_files.h"

#include <spdlog/spdlog.h>

#include <array>
#include <fstream>
#include <sstream>
#include <utility>

namespace pt::server {
namespace {

constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;

constexpr std::array<std::pair<std::string_view, const char*>, 9> kTypes{{
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".ico", "image/x-icon"},
    {".json", "application/json"},
    {".txt", "text/plain; charset=utf-8"},
}};

}  // namespace

const char* StaticFiles::ContentTypeFor(std::string_view name) {
    // The last dot counts, so "app.min.js" gives ".js". The comparison is case-sensitive:
    // "LOGO.PNG" gets null and is not loaded.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return nullptr;
    const std::string_view ext = name.substr(dot);
    for (const auto& [known, type] : kTypes) {
        if (ext == known) return type;
    }
    return nullptr;
}

std::filesystem::path StaticFiles::DefaultRoot() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // The empty path makes the constructor return early with no files.
    if (ec) return {};
    return exe.parent_path().parent_path() / "share" / "pockettrio-server" / "console";
}

StaticFiles::StaticFiles(const std::filesystem::path& root) {
    std::error_code ec;
    if (root.empty() || !std::filesystem::is_directory(root, ec)) return;
    // Links are not followed: a link in the folder cannot bring in a file from elsewhere.
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // is_regular_file looks through a link to its target, so the separate is_symlink test is
        // what skips a linked file.
        if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
        const std::string name = it->path().lexically_relative(root).generic_string();
        const char* type = ContentTypeFor(name);
        // A failed file_size returns the largest uintmax_t value, which is over the limit, so a
        // file whose size cannot be read is skipped too.
        if (type == nullptr || name.starts_with("..") || it->file_size(ec) > kMaxFileBytes) continue;
        std::ifstream in(it->path(), std::ios::binary);
        if (!in) continue;
        std::ostringstream body;
        body << in.rdbuf();
        _files[name] = File{.body = std::move(body).str(), .contentType = type};
    }
    spdlog::info("event=console_files dir=\"{}\" files={}", root.string(), _files.size());
}

const StaticFiles::File* StaticFiles::Find(std::string_view relative) const {
    std::string name(relative);
    // "css/" becomes "css/index.html", while "css" is looked up as it stands.
    if (name.empty() || name.back() == '/') name += "index.html";
    const auto it = _files.find(name);
    return it == _files.end() ? nullptr : &it->second;
}

}  // namespace pt::server
