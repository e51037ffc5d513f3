// pockettrio-powercut-fs: a file system in memory that loses, on demand, what a power cut loses.
//
//   pockettrio-powercut-fs MOUNTPOINT [--ready-file FILE]
//
// Every file and folder lives in this process. What a program writes is visible at once, as it
// would be from the page cache, but only fsync/fdatasync (of a file: its bytes and size; of a
// folder: its entries) makes it durable. SIGUSR1 is the power cut: the mount is torn away
// (programs still using it get errors), everything not durable is dropped, and the file system
// is mounted again with the durable state only. SIGTERM or SIGINT unmounts and exits.
//
// After each mount, FILE (outside the mount) is replaced by one line "mounted CUTS DROPPED":
// the number of cuts so far and the bytes the last one dropped. Tests wait for it.
//
// Durability follows what a careful program may rely on and no more: a file's first fsync also
// makes the entry it was created under durable (so the file is not lost), but renames and
// deletions are durable only once their folder is synced, and a synced folder entry whose file
// was never synced points at an empty file.

#define FUSE_USE_VERSION 35
#include <fuse_lowlevel.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Serves a small file tree from memory through the libfuse low-level API and keeps two states of
// each node: what programs see now and what a cut would leave. The Op handlers change only the
// live state and mark changed bytes; the fsync handlers copy live state into the durable fields;
// Cut copies it back and throws away nodes the durable folders no longer reach. All handlers run
// one at a time inside fuse_session_loop, so the shared node table needs no lock. main repeats
// mount, loop, unmount and Cut, which means Cut runs only while no session exists.
struct Node {
    bool dir = false;
    mode_t mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    timespec mtime{};
    timespec ctime{};
    std::string data;                             // as programs see it now
    std::map<std::string, fuse_ino_t> entries;    // of a folder
    nlink_t links = 0;
    fuse_ino_t parent = 0;  // where it was last linked, for its first sync
    std::string name;

    // Once true it stays true for the life of the node. While it is false the durable fields below
    // carry no meaning and Cut drops the node.
    bool durable = false;
    std::string durableData;
    std::map<std::string, fuse_ino_t> durableEntries;
    mode_t durableMode = 0;
    std::size_t dirtyFrom = SIZE_MAX;  // bytes changed since the last sync: [dirtyFrom, dirtyTo)
    std::size_t dirtyTo = 0;
};

// Nodes leave this table only in Cut. A deleted file stays here without an entry, so programs that
// still have it open can go on reading and writing by inode number. References to elements stay
// valid when others are inserted, which handlers rely on when they hold a Node pointer across
// NewNode.
std::unordered_map<fuse_ino_t, Node> g_nodes;
// Counts up across cuts too and is not reset, so a number is not given to a second node.
fuse_ino_t g_nextIno = FUSE_ROOT_ID + 1;
fuse_session* g_session = nullptr;
// Both flags are written by the signal handler and read by main, hence the type.
volatile sig_atomic_t g_cut = 0;
volatile sig_atomic_t g_stop = 0;

timespec Now() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return t;
}

Node* Find(fuse_ino_t ino) {
    const auto it = g_nodes.find(ino);
    return it == g_nodes.end() ? nullptr : &it->second;
}

// Folders report fixed values, 2 links and 4096 bytes. Access time is not tracked, so the
// modification time stands in for it.
struct stat Attr(fuse_ino_t ino, const Node& n) {
    struct stat st {};
    st.st_ino = ino;
    st.st_mode = n.mode;
    st.st_nlink = n.dir ? 2 : n.links;
    st.st_uid = n.uid;
    st.st_gid = n.gid;
    st.st_size = static_cast<off_t>(n.dir ? 4096 : n.data.size());
    st.st_blksize = 4096;
    // Block counts are in units of 512 bytes whatever st_blksize says, rounded up: 1000 bytes give
    // (1000 + 511) / 512 = 2.
    st.st_blocks = (st.st_size + 511) / 512;
    st.st_mtim = n.mtime;
    st.st_ctim = n.ctime;
    st.st_atim = n.mtime;
    return st;
}

// The inode must be in the table, since at() throws otherwise. The timeouts let the kernel reuse
// the entry and attributes for one second before asking again.
void ReplyEntry(fuse_req_t req, fuse_ino_t ino) {
    fuse_entry_param e{};
    e.ino = ino;
    e.attr = Attr(ino, g_nodes.at(ino));
    e.attr_timeout = 1.0;
    e.entry_timeout = 1.0;
    fuse_reply_entry(req, &e);
}

// Keeps one range that covers all changes, not a list. Writes to [0, 10) and [90, 100) give [0,
// 100): the untouched middle is copied again on sync, which is harmless, and is counted as dropped
// by a cut. The resting values SIZE_MAX and 0 form an empty range that the first min and max
// replace.
void MarkDirty(Node& n, std::size_t from, std::size_t to) {
    n.dirtyFrom = std::min(n.dirtyFrom, from);
    n.dirtyTo = std::max(n.dirtyTo, to);
}

// A node's first sync makes it exist after a cut, under the entry it was created with.
void MakeDurable(fuse_ino_t ino, Node& n) {
    // Later syncs stop here, so after a rename the durable entry keeps the old name until a folder
    // is synced.
    if (n.durable) return;
    n.durable = true;
    n.durableMode = n.mode;
    Node* parent = Find(n.parent);
    // OpRename updates parent and name, so a file renamed before its first sync is entered under
    // its new name. The entry must still lead to this inode: the file may have been deleted, or
    // its name taken by another one. If the parent is not durable itself, nothing is entered and
    // the entry waits for a sync of that parent.
    if (parent != nullptr && parent->durable && parent->entries.count(n.name) != 0 &&
        parent->entries.at(n.name) == ino) {
        parent->durableEntries[n.name] = ino;
    }
}

void SyncFile(fuse_ino_t ino, Node& n) {
    MakeDurable(ino, n);
    // The resize alone carries a truncation over. Bytes added by growth are zero until the copy
    // below fills the dirty part.
    n.durableData.resize(n.data.size());
    if (n.dirtyFrom < n.dirtyTo) {
        // A shrink can leave the range past the end. Truncating a clean file from 100 to 40 bytes
        // marks [40, 100); here to becomes 40, nothing is left to copy, and the resize has done
        // the work.
        const std::size_t to = std::min(n.dirtyTo, n.data.size());
        if (n.dirtyFrom < to) std::memcpy(n.durableData.data() + n.dirtyFrom, n.data.data() + n.dirtyFrom, to - n.dirtyFrom);
    }
    n.dirtyFrom = SIZE_MAX;
    n.dirtyTo = 0;
    n.durableMode = n.mode;
}

// Replaces the whole set of durable entries, so this is where renames and deletions in the folder
// become permanent. A rename between two folders needs both synced: with only the new one synced,
// a cut brings the file back under both names.
void SyncDir(fuse_ino_t ino, Node& n) {
    MakeDurable(ino, n);
    n.durableEntries = n.entries;
    n.durableMode = n.mode;
    for (const auto& [name, child] : n.entries) {
        // Children must become durable together with the entries. Cut walks durable entries only,
        // and a child left non-durable would keep its unsynced live content there.
        Node& c = g_nodes.at(child);
        if (!c.durable) {
            // The entry is durable, the file's bytes are not: it reads empty after a cut.
            c.durable = true;
            c.durableMode = c.mode;
            c.durableData.clear();
            // The whole content counts as unsynced, so a cut reports it as dropped and the file's
            // next fsync copies all of it.
            c.dirtyFrom = 0;
            c.dirtyTo = c.data.size();
        }
    }
}

// The power cut: only what was synced is left. Returns the bytes dropped.
std::size_t Cut() {
    std::size_t dropped = 0;
    for (auto& [ino, n] : g_nodes) {
        if (!n.durable) {
            dropped += n.data.size();
            continue;
        }
        // Both ends are clamped to the present size, because a range left by a truncation may lie
        // past it. Bytes cut off that way count as zero dropped.
        if (n.dirtyFrom < n.dirtyTo) dropped += std::min(n.dirtyTo, n.data.size()) - std::min(n.dirtyFrom, n.data.size());
        n.data = n.durableData;
        n.entries = n.durableEntries;
        n.mode = n.durableMode;
        n.dirtyFrom = SIZE_MAX;
        n.dirtyTo = 0;
        n.links = 0;
    }
    // Keep what the durable folders still reach; count the links anew.
    std::unordered_map<fuse_ino_t, Node> kept;
    // Walks the tree from the root with an explicit stack. A node is moved out of g_nodes the
    // first time it is met; at a second entry it is found in kept and only gains a link, so it is
    // neither moved twice nor walked twice.
    std::vector<fuse_ino_t> pending = {FUSE_ROOT_ID};
    kept.emplace(FUSE_ROOT_ID, std::move(g_nodes.at(FUSE_ROOT_ID)));
    while (!pending.empty()) {
        const fuse_ino_t ino = pending.back();
        pending.pop_back();
        // The emplace below may rehash kept, which invalidates iterators but not references to
        // elements, so the entries being walked here stay valid.
        for (const auto& [name, child] : kept.at(ino).entries) {
            auto it = kept.find(child);
            if (it == kept.end()) {
                it = kept.emplace(child, std::move(g_nodes.at(child))).first;
                if (it->second.dir) pending.push_back(child);
            }
            ++it->second.links;
            it->second.parent = ino;
            it->second.name = name;
        }
    }
    // Whatever the walk did not reach is destroyed here: nodes never synced, and files whose
    // deletion was synced.
    g_nodes = std::move(kept);
    return dropped;
}

// Callers check first that the parent exists and the name is free, and pass a mode that includes
// the file type bits, from which the folder flag is taken. The new node is live only; nothing
// about it is durable yet.
fuse_ino_t NewNode(fuse_req_t req, fuse_ino_t parent, const std::string& name, mode_t mode) {
    const fuse_ctx* ctx = fuse_req_ctx(req);
    const fuse_ino_t ino = g_nextIno++;
    Node& n = g_nodes[ino];
    n.dir = S_ISDIR(mode);
    n.mode = mode;
    n.uid = ctx->uid;
    n.gid = ctx->gid;
    n.mtime = n.ctime = Now();
    n.links = 1;
    n.parent = parent;
    n.name = name;
    Node& p = g_nodes.at(parent);
    p.entries[name] = ino;
    p.mtime = p.ctime = Now();
    return ino;
}

void OpLookup(fuse_req_t req, fuse_ino_t parent, const char* name) {
    Node* p = Find(parent);
    if (p == nullptr) return (void)fuse_reply_err(req, ENOENT);
    const auto it = p->entries.find(name);
    if (it == p->entries.end()) return (void)fuse_reply_err(req, ENOENT);
    ReplyEntry(req, it->second);
}

void OpGetattr(fuse_req_t req, fuse_ino_t ino, fuse_file_info*) {
    Node* n = Find(ino);
    if (n == nullptr) return (void)fuse_reply_err(req, ENOENT);
    const struct stat st = Attr(ino, *n);
    fuse_reply_attr(req, &st, 1.0);
}

void OpSetattr(fuse_req_t req, fuse_ino_t ino, struct stat* attr, int to_set, fuse_file_info*) {
    Node* n = Find(ino);
    if (n == nullptr) return (void)fuse_reply_err(req, ENOENT);
    // Only the permission bits can change; the type bits stay those of the node.
    if ((to_set & FUSE_SET_ATTR_MODE) != 0) n->mode = (n->mode & S_IFMT) | (attr->st_mode & ~S_IFMT);
    if ((to_set & FUSE_SET_ATTR_UID) != 0) n->uid = attr->st_uid;
    if ((to_set & FUSE_SET_ATTR_GID) != 0) n->gid = attr->st_gid;
    if ((to_set & FUSE_SET_ATTR_SIZE) != 0) {
        if (n->dir) return (void)fuse_reply_err(req, EISDIR);
        const std::size_t size = static_cast<std::size_t>(attr->st_size);
        // Marks the bytes between the old and new size, before the resize, while the old size is
        // still known. It matters when a file shrinks from 100 to 40 and grows back to 100 without
        // a sync: the durable copy still holds old bytes in [40, 100), and only the mark makes the
        // next sync overwrite them with zeros.
        MarkDirty(*n, std::min(size, n->data.size()), std::max(size, n->data.size()));
        n->data.resize(size);
        n->mtime = Now();
    }
    if ((to_set & FUSE_SET_ATTR_MTIME) != 0) n->mtime = attr->st_mtim;
    if ((to_set & FUSE_SET_ATTR_MTIME_NOW) != 0) n->mtime = Now();
    n->ctime = Now();
    const struct stat st = Attr(ino, *n);
    fuse_reply_attr(req, &st, 1.0);
}

void OpMknod(fuse_req_t req, fuse_ino_t parent, const char* name, mode_t mode, dev_t) {
    Node* p = Find(parent);
    if (p == nullptr || !p->dir) return (void)fuse_reply_err(req, ENOENT);
    // Regular files are the only nodes besides folders; devices, pipes and sockets are refused.
    if (!S_ISREG(mode)) return (void)fuse_reply_err(req, EPERM);
    if (p->entries.count(name) != 0) return (void)fuse_reply_err(req, EEXIST);
    ReplyEntry(req, NewNode(req, parent, name, mode));
}

void OpMkdir(fuse_req_t req, fuse_ino_t parent, const char* name, mode_t mode) {
    Node* p = Find(parent);
    if (p == nullptr || !p->dir) return (void)fuse_reply_err(req, ENOENT);
    if (p->entries.count(name) != 0) return (void)fuse_reply_err(req, EEXIST);
    ReplyEntry(req, NewNode(req, parent, name, S_IFDIR | (mode & 07777)));
}

// Shared by unlink and rmdir, with dir telling which kind is expected. All checks come before the
// first change, so a refused call leaves the tree as it was.
void Unlink(fuse_req_t req, fuse_ino_t parent, const char* name, bool dir) {
    Node* p = Find(parent);
    if (p == nullptr) return (void)fuse_reply_err(req, ENOENT);
    const auto it = p->entries.find(name);
    if (it == p->entries.end()) return (void)fuse_reply_err(req, ENOENT);
    Node& n = g_nodes.at(it->second);
    if (dir && !n.dir) return (void)fuse_reply_err(req, ENOTDIR);
    if (!dir && n.dir) return (void)fuse_reply_err(req, EISDIR);
    if (dir && !n.entries.empty()) return (void)fuse_reply_err(req, ENOTEMPTY);
    --n.links;
    n.ctime = Now();
    // Only the live entry goes. The durable entry stays until the folder is synced, so a cut
    // before that brings the file back.
    p->entries.erase(it);
    p->mtime = p->ctime = Now();
    fuse_reply_err(req, 0);
}

void OpUnlink(fuse_req_t req, fuse_ino_t parent, const char* name) { Unlink(req, parent, name, false); }
void OpRmdir(fuse_req_t req, fuse_ino_t parent, const char* name) { Unlink(req, parent, name, true); }

void OpRename(fuse_req_t req, fuse_ino_t parent, const char* name, fuse_ino_t newparent, const char* newname,
              unsigned int flags) {
    Node* from = Find(parent);
    Node* to = Find(newparent);
    if (from == nullptr || to == nullptr || !to->dir) return (void)fuse_reply_err(req, ENOENT);
    // RENAME_NOREPLACE is the one flag supported; others, such as an exchange of two names, are
    // refused.
    if ((flags & ~static_cast<unsigned>(RENAME_NOREPLACE)) != 0) return (void)fuse_reply_err(req, EINVAL);
    const auto it = from->entries.find(name);
    if (it == from->entries.end()) return (void)fuse_reply_err(req, ENOENT);
    const fuse_ino_t moving = it->second;
    if (const auto old = to->entries.find(newname); old != to->entries.end()) {
        // Both names already lead to the same node, as can happen after a cut, and POSIX asks for
        // success with nothing changed.
        if (old->second == moving) return (void)fuse_reply_err(req, 0);
        if ((flags & RENAME_NOREPLACE) != 0) return (void)fuse_reply_err(req, EEXIST);
        Node& replaced = g_nodes.at(old->second);
        if (replaced.dir && !replaced.entries.empty()) return (void)fuse_reply_err(req, ENOTEMPTY);
        --replaced.links;
    }
    // The erase comes before the insert and uses the iterator found above. Source and target may
    // be the same folder, and then both lines work on the same map.
    from->entries.erase(it);
    to->entries[newname] = moving;
    Node& n = g_nodes.at(moving);
    n.parent = newparent;
    n.name = newname;
    n.ctime = from->mtime = to->mtime = Now();
    fuse_reply_err(req, 0);
}

void OpOpen(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
    Node* n = Find(ino);
    if (n == nullptr) return (void)fuse_reply_err(req, ENOENT);
    if ((fi->flags & O_TRUNC) != 0 && !n->data.empty()) {
        // The old size has to be marked before the content is cleared, or the range would be
        // empty.
        MarkDirty(*n, 0, n->data.size());
        n->data.clear();
    }
    fuse_reply_open(req, fi);
}

void OpCreate(fuse_req_t req, fuse_ino_t parent, const char* name, mode_t mode, fuse_file_info* fi) {
    Node* p = Find(parent);
    if (p == nullptr || !p->dir) return (void)fuse_reply_err(req, ENOENT);
    if (const auto it = p->entries.find(name); it != p->entries.end()) {
        if ((fi->flags & O_EXCL) != 0) return (void)fuse_reply_err(req, EEXIST);
        fuse_entry_param e{};
        e.ino = it->second;
        e.attr = Attr(it->second, g_nodes.at(it->second));
        return (void)fuse_reply_create(req, &e, fi);
    }
    const fuse_ino_t ino = NewNode(req, parent, name, S_IFREG | (mode & 07777));
    fuse_entry_param e{};
    e.ino = ino;
    e.attr = Attr(ino, g_nodes.at(ino));
    e.attr_timeout = 1.0;
    e.entry_timeout = 1.0;
    fuse_reply_create(req, &e, fi);
}

void OpRead(fuse_req_t req, fuse_ino_t ino, size_t size, off_t off, fuse_file_info*) {
    Node* n = Find(ino);
    if (n == nullptr) return (void)fuse_reply_err(req, ENOENT);
    // An offset at or past the end is clamped to the size, which gives a count of 0, the usual
    // sign of end of file.
    const std::size_t from = std::min(static_cast<std::size_t>(off), n->data.size());
    const std::size_t count = std::min(size, n->data.size() - from);
    fuse_reply_buf(req, n->data.data() + from, count);
}

void OpWrite(fuse_req_t req, fuse_ino_t ino, const char* buf, size_t size, off_t off, fuse_file_info*) {
    Node* n = Find(ino);
    if (n == nullptr) return (void)fuse_reply_err(req, ENOENT);
    const std::size_t from = static_cast<std::size_t>(off);
    if (n->data.size() < from + size) {
        // Marks from the old end, not from the offset, so a gap is covered too. Writing 5 bytes at
        // offset 20 into a 10-byte file marks [10, 25), and the resize fills [10, 20) with zeros.
        MarkDirty(*n, n->data.size(), from + size);
        n->data.resize(from + size);
    }
    std::memcpy(n->data.data() + from, buf, size);
    MarkDirty(*n, from, from + size);
    n->mtime = n->ctime = Now();
    fuse_reply_write(req, size);
}

// The unnamed int is the datasync flag. It is ignored, so fdatasync does the same full sync as
// fsync.
void OpFsync(fuse_req_t req, fuse_ino_t ino, int, fuse_file_info*) {
    Node* n = Find(ino);
    if (n == nullptr) return (void)fuse_reply_err(req, ENOENT);
    SyncFile(ino, *n);
    fuse_reply_err(req, 0);
}

void OpFsyncdir(fuse_req_t req, fuse_ino_t ino, int, fuse_file_info*) {
    Node* n = Find(ino);
    if (n == nullptr) return (void)fuse_reply_err(req, ENOENT);
    SyncDir(ino, *n);
    fuse_reply_err(req, 0);
}

void OpReaddir(fuse_req_t req, fuse_ino_t ino, size_t size, off_t off, fuse_file_info*) {
    Node* n = Find(ino);
    if (n == nullptr || !n->dir) return (void)fuse_reply_err(req, ENOTDIR);
    // The list is built anew on each call. The root has parent 0 and so is its own "..".
    std::vector<std::pair<std::string, fuse_ino_t>> list = {{".", ino}, {"..", n->parent ? n->parent : ino}};
    for (const auto& entry : n->entries) list.emplace_back(entry);
    std::string buffer;
    // The offset is an index into the list. Each entry is sent with i + 1, the place to go on
    // from, so a listing cut short after three entries resumes at index 3. Past the end, the empty
    // reply tells the kernel the listing is complete.
    for (std::size_t i = static_cast<std::size_t>(off); i < list.size(); ++i) {
        struct stat st {};
        st.st_ino = list[i].second;
        st.st_mode = g_nodes.count(list[i].second) != 0 ? g_nodes.at(list[i].second).mode : S_IFDIR;
        // With no buffer, fuse_add_direntry only returns the size the entry needs, padding
        // included. An entry that does not fit is left for the next call.
        const std::size_t need = fuse_add_direntry(req, nullptr, 0, list[i].first.c_str(), nullptr, 0);
        if (buffer.size() + need > size) break;
        const std::size_t at = buffer.size();
        buffer.resize(at + need);
        fuse_add_direntry(req, buffer.data() + at, need, list[i].first.c_str(), &st, static_cast<off_t>(i + 1));
    }
    fuse_reply_buf(req, buffer.data(), buffer.size());
}

void OpStatfs(fuse_req_t req, fuse_ino_t) {
    struct statvfs st {};
    st.f_bsize = st.f_frsize = 4096;
    // Fixed figures, whatever is stored: 2^20 blocks of 4096 bytes, 4 GiB, all of them free.
    st.f_blocks = st.f_bfree = st.f_bavail = 1 << 20;
    st.f_files = st.f_ffree = 1 << 20;
    st.f_namemax = 255;
    fuse_reply_statfs(req, &st);
}

void OnSignal(int signal) {
    if (signal == SIGUSR1) {
        g_cut = 1;
    } else {
        g_stop = 1;
    }
    // Makes fuse_session_loop return. Between sessions the pointer is null and only the flag is
    // left, which main checks after mounting.
    if (g_session != nullptr) fuse_session_exit(g_session);
}

void WriteReady(const std::string& file, int cuts, std::size_t dropped) {
    if (file.empty()) return;
    const std::string temp = file + ".tmp";
    // The temporary stream is closed at the end of this statement, so the line is fully written
    // before the rename. The rename then swaps the file in one step, and a waiting test sees the
    // old line or the new one but no half-written one.
    std::ofstream(temp) << "mounted " << cuts << " " << dropped << "\n";
    std::rename(temp.c_str(), file.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::string mountpoint;
    std::string readyFile;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--ready-file" && i + 1 < argc) {
            readyFile = argv[++i];
        } else if (mountpoint.empty() && !arg.starts_with("-")) {
            mountpoint = arg;
        } else {
            // An unknown option, a second mount point or --ready-file without a value ends up
            // here; the empty mount point then leads to the usage text.
            mountpoint.clear();
            break;
        }
    }
    if (mountpoint.empty()) {
        std::fputs("usage: pockettrio-powercut-fs MOUNTPOINT [--ready-file FILE]\n"
                   "SIGUSR1 drops everything not synced and mounts again; SIGTERM unmounts.\n",
                   stderr);
        return 2;
    }

    Node& root = g_nodes[FUSE_ROOT_ID];
    root.dir = true;
    root.mode = S_IFDIR | 0755;
    root.mtime = root.ctime = Now();
    // The root is durable from the start because Cut begins its walk there and MakeDurable enters
    // files only under a durable parent.
    root.durable = true;
    root.durableMode = root.mode;

    struct sigaction action {};
    action.sa_handler = OnSignal;  // no SA_RESTART: the blocked read must return
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // A closed pipe on stderr must not kill the process and take the mount with it.
    std::signal(SIGPIPE, SIG_IGN);

    // Handlers left null are answered by libfuse itself. There is none for hard links or symbolic
    // links, so programs cannot make them.
    fuse_lowlevel_ops ops{};
    ops.lookup = OpLookup;
    ops.getattr = OpGetattr;
    ops.setattr = OpSetattr;
    ops.mknod = OpMknod;
    ops.mkdir = OpMkdir;
    ops.unlink = OpUnlink;
    ops.rmdir = OpRmdir;
    ops.rename = OpRename;
    ops.open = OpOpen;
    ops.create = OpCreate;
    ops.read = OpRead;
    ops.write = OpWrite;
    ops.fsync = OpFsync;
    ops.opendir = [](fuse_req_t req, fuse_ino_t, fuse_file_info* fi) { fuse_reply_open(req, fi); };
    ops.readdir = OpReaddir;
    ops.fsyncdir = OpFsyncdir;
    ops.statfs = OpStatfs;

    int cuts = 0;
    std::size_t dropped = 0;
    for (;;) {
        char name[] = "pockettrio-powercut-fs";
        char option[] = "-o";
        // As root, other users too: a database server started by root runs as a user of its own.
        char options[] = "fsname=powercut,subtype=powercut,allow_other";
        // Puts the end of the string at the comma before allow_other. For other users than root,
        // fusermount refuses that option unless the system's fuse.conf permits it.
        if (geteuid() != 0) options[std::strlen(options) - std::strlen(",allow_other")] = '\0';
        char* args[] = {name, option, options};
        fuse_args fargs = FUSE_ARGS_INIT(3, args);
        g_session = fuse_session_new(&fargs, &ops, sizeof ops, nullptr);
        if (g_session == nullptr || fuse_session_mount(g_session, mountpoint.c_str()) != 0) {
            std::fprintf(stderr, "pockettrio-powercut-fs: cannot mount at %s (is /dev/fuse usable?)\n", mountpoint.c_str());
            return 1;
        }
        std::fprintf(stderr, "pockettrio-powercut-fs: mounted at %s (cuts %d, last dropped %zu bytes)\n",
                     mountpoint.c_str(), cuts, dropped);
        WriteReady(readyFile, cuts, dropped);
        if (g_cut != 0 || g_stop != 0) fuse_session_exit(g_session);  // a signal while remounting
        fuse_session_loop(g_session);
        fuse_session_unmount(g_session);  // lazily: programs still inside get errors from now on
        fuse_session_destroy(g_session);
        g_session = nullptr;
        // A stop wins over a cut when both have arrived. With neither flag set the loop ended for
        // another reason, such as an unmount from outside, and the program ends as well.
        if (g_stop != 0 || g_cut == 0) break;
        // Cleared before Cut, so a signal that arrives during the cut or the remount is kept and
        // causes another cut.
        g_cut = 0;
        dropped = Cut();
        ++cuts;
    }
    return 0;
}
