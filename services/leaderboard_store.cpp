/*
 * Keeps leaderboards in a SQLite file. The public calls queue work through SERVICES_Request or
 * services_PostTask, and each task opens the database lazily, finds or makes a board, reads or
 * writes entry rows, and ranks them by score, then by update time, then by user. Downloaded rows
 * are copied into an in-memory map keyed by an increasing handle and guarded by
 * leaderboardstore_lock, so LEADERBOARDSTORE_GetDownloadedEntry and the persona lookup can read
 * them from any thread. Requests fail until leaderboardstore_SetFile has given a path, since the
 * database cannot open with an empty one. Content kept with entries is offered to remote storage
 * through a source registered during static initialisation.
 */
#include "services/leaderboard_store.h"

#include "services/remote_storage.h"
#include "services/services.h"
#include "services/services_internal.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

// One downloaded row: the entry handed out, plus its detail values unpacked from the stored blob.
struct DownloadedEntry {
    LeaderboardEntry entry;
    std::vector<int32_t> details;
};

// A prepared statement that finalises itself.
class CStatement {
public:
    // A null db or a failed prepare leaves m_statement null. Callers test the statement with
    // operator bool, and Step then answers SQLITE_MISUSE instead of stepping.
    CStatement(sqlite3* db, const char* sql)
    {
        if (db && sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
            m_statement = nullptr;
    }
    // sqlite3_finalize accepts a null statement, so a failed prepare needs no special case here.
    ~CStatement() { sqlite3_finalize(m_statement); }
    // Copying is deleted so that only one object ever finalises a statement.
    CStatement(const CStatement&) = delete;
    CStatement& operator=(const CStatement&) = delete;
    explicit operator bool() const { return m_statement != nullptr; }
    sqlite3_stmt* operator*() const { return m_statement; }
    // Each Bind returns the statement so that calls chain, as in Bind(1, id).Step(). The bind
    // return codes are not checked.
    CStatement& Bind(int index, int64_t value)
    {
        sqlite3_bind_int64(m_statement, index, value);
        return *this;
    }
    CStatement& Bind(int index, const std::string& text)
    {
        // SQLITE_TRANSIENT makes SQLite copy the text. A temporary such as
        // std::string(SERVICES_GetPersonaName()) may therefore die before Step runs.
        sqlite3_bind_text(m_statement, index, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    CStatement& BindBlob(int index, const void* data, size_t size)
    {
        // The blob is copied as well, so the packed or content vectors need only live until this
        // call returns.
        sqlite3_bind_blob64(m_statement, index, data, sqlite3_uint64(size), SQLITE_TRANSIENT);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error; SQLITE_MISUSE without a statement.
    int Step() { return m_statement ? sqlite3_step(m_statement) : SQLITE_MISUSE; }
    // Column reads mean something only after Step has answered SQLITE_ROW.
    int64_t Int(int column) const { return sqlite3_column_int64(m_statement, column); }
    std::string Text(int column) const
    {
        const unsigned char* text = sqlite3_column_text(m_statement, column);
        // A NULL column comes back as an empty string.
        return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
    }
    std::vector<uint8_t> Blob(int column) const
    {
        const uint8_t* data = static_cast<const uint8_t*>(sqlite3_column_blob(m_statement, column));
        const int size = sqlite3_column_bytes(m_statement, column);
        // A NULL or empty blob gives an empty vector, so unpacking the details then loops zero
        // times.
        return data && size > 0 ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>();
    }

private:
    sqlite3_stmt* m_statement = nullptr;
};

// A board's row id and its direction. On an ascending board, lower scores rank first.
struct Board {
    int64_t id = 0;
    bool ascending = false;
};

} // namespace

// Worker-only: the database.
static std::string leaderboardstore_path;
// Opened by leaderboardstore_Open and closed by the SetFile and Close tasks, all on the worker, so
// no lock guards it.
static sqlite3* leaderboardstore_db;
// The last time handed out by leaderboardstore_Now, in microseconds.
static int64_t leaderboardstore_lastUpdate;

// Any thread: downloads and the persona names they carried.
static std::mutex leaderboardstore_lock;
// Maps a download handle to its entries. Handles only grow, so begin() is always the oldest
// download.
static std::map<uint64_t, std::vector<DownloadedEntry>> leaderboardstore_downloads;
// Starts at 1, so a handle of 0 never names a download.
static uint64_t leaderboardstore_nextDownload = 1;
// Persona names by user, each cut to 63 characters plus the terminator.
static std::map<uint64_t, std::array<char, 64>> leaderboardstore_personas;

// At most this many downloads are kept, and this many entries in one.
constexpr size_t LEADERBOARDSTORE_KEPT_DOWNLOADS = 16;
// Caps the rank range of one download.
constexpr int64_t LEADERBOARDSTORE_MAX_ENTRIES = 5000;

// The primary key (board, user) keeps one row per user on each board, which is why INSERT OR
// REPLACE overwrites a user's old entry. The two score indexes follow the orders used by the rank
// count and the download query.
static const char* const leaderboardstore_SCHEMA =
    "CREATE TABLE IF NOT EXISTS boards(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, "
    "ascending INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS entries(board INTEGER NOT NULL, user INTEGER NOT NULL, persona TEXT NOT NULL, "
    "score INTEGER NOT NULL, updated INTEGER NOT NULL, details BLOB, content INTEGER NOT NULL DEFAULT 0, "
    "content_name TEXT, content_data BLOB, PRIMARY KEY(board, user));"
    "CREATE INDEX IF NOT EXISTS entries_ascending ON entries(board, score ASC, updated ASC, user ASC);"
    "CREATE INDEX IF NOT EXISTS entries_descending ON entries(board, score DESC, updated ASC, user ASC);"
    "CREATE INDEX IF NOT EXISTS entries_content ON entries(content);";

// Returns the open database if there is one. With an empty path it returns whatever is open, which
// may be null. Otherwise it opens the file and applies the schema.
static sqlite3* leaderboardstore_Open()
{
    if (leaderboardstore_db || leaderboardstore_path.empty())
        return leaderboardstore_db;
    sqlite3* db = nullptr;
    // If any of the three steps fails, the handle is closed and nothing is stored, so the next
    // request tries to open the file again.
    if (sqlite3_open_v2(leaderboardstore_path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, leaderboardstore_SCHEMA, nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr; // a damaged file: every request fails, the file stays
    }
    leaderboardstore_db = db;
    return db;
}

void leaderboardstore_SetFile(const char* path)
{
    // The path is copied into the task, so the caller's string need not outlive this call. The old
    // database closes, and the next request opens the new path.
    services_PostTask([file = std::string(path ? path : "")] {
        sqlite3_close(leaderboardstore_db);
        leaderboardstore_db = nullptr;
        leaderboardstore_path = file;
    });
}

void leaderboardstore_Close()
{
    // Only the handle closes. The path stays, so a later request opens the same file again.
    services_PostTask([] {
        sqlite3_close(leaderboardstore_db);
        leaderboardstore_db = nullptr;
    });
}

// Strictly increasing, so that the earlier of two equal scores ranks first.
static int64_t leaderboardstore_Now()
{
    using namespace std::chrono;
    const int64_t now = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    // Two calls in the same microsecond at time 1000 give 1000 and then 1001. A clock that steps
    // back still yields the last value plus 1.
    leaderboardstore_lastUpdate = std::max(now, leaderboardstore_lastUpdate + 1);
    return leaderboardstore_lastUpdate;
}

// Compares the last strlen(suffix) characters without regard to ASCII case, so "Lap_timeattack"
// matches "_TimeAttack". A text shorter than the suffix never matches.
static bool leaderboardstore_EndsWithNoCase(const std::string& text, const char* suffix)
{
    const size_t n = strlen(suffix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (tolower(static_cast<unsigned char>(text[text.size() - n + i])) != tolower(static_cast<unsigned char>(suffix[i])))
            return false;
    return true;
}

// Only looks a board up and never makes one. An unknown id gives false, so upload, attach and
// download all fail for a board that was never found or made.
static bool leaderboardstore_FindBoard(sqlite3* db, int64_t id, Board& board)
{
    CStatement select(db, "SELECT ascending FROM boards WHERE id = ?");
    if (!select || select.Bind(1, id).Step() != SQLITE_ROW)
        return false;
    board.id = id;
    board.ascending = select.Int(0) != 0;
    return true;
}

// Finds or makes the board of that name.
static bool leaderboardstore_FindOrMake(sqlite3* db, const std::string& name, Board& board)
{
    // A name that is empty or longer than 128 bytes is refused before the database is touched.
    if (name.empty() || name.size() > 128)
        return false;
    CStatement select(db, "SELECT id, ascending FROM boards WHERE name = ?");
    if (select && select.Bind(1, name).Step() == SQLITE_ROW) {
        board.id = select.Int(0);
        board.ascending = select.Int(1) != 0;
        return true;
    }
    // The direction is fixed when the board is made. An existing board keeps its stored direction
    // whatever its name.
    board.ascending = leaderboardstore_EndsWithNoCase(name, "_TimeAttack");
    CStatement insert(db, "INSERT INTO boards(name, ascending) VALUES(?, ?)");
    if (!insert || insert.Bind(1, name).Bind(2, board.ascending ? 1 : 0).Step() != SQLITE_DONE)
        return false;
    // Because id is INTEGER PRIMARY KEY, the rowid of the insert is the board id.
    board.id = sqlite3_last_insert_rowid(db);
    return true;
}

// The rank (from 1) that an entry of this score, time and user has.
static int32_t leaderboardstore_Rank(sqlite3* db, const Board& board, int64_t score, int64_t updated, int64_t user)
{
    // Counts the entries that sort before the given one, in the same order the download query
    // uses. An entry sorts earlier if it has a better score, or an equal score and an earlier
    // update, or both equal and a lower user. For example, on a descending board holding 900, an
    // earlier 800 and this 800, the count is 2 and the rank is 3.
    CStatement count(db, board.ascending
                             ? "SELECT COUNT(*) FROM entries WHERE board = ?1 AND (score < ?2 OR (score = ?2 AND "
                               "(updated < ?3 OR (updated = ?3 AND user < ?4))))"
                             : "SELECT COUNT(*) FROM entries WHERE board = ?1 AND (score > ?2 OR (score = ?2 AND "
                               "(updated < ?3 OR (updated = ?3 AND user < ?4))))");
    // A failed query answers 0, which callers pass on as the rank.
    if (!count || count.Bind(1, board.id).Bind(2, score).Bind(3, updated).Bind(4, user).Step() != SQLITE_ROW)
        return 0;
    // A count too big for int32 is clamped to INT32_MAX.
    return int32_t(std::min<int64_t>(count.Int(0) + 1, INT32_MAX));
}

// A user's current row on a board. exists stays false when the user has none.
struct UserEntry {
    bool exists = false;
    int64_t score = 0, updated = 0;
};

static UserEntry leaderboardstore_UserEntry(sqlite3* db, const Board& board, int64_t user)
{
    UserEntry entry;
    CStatement select(db, "SELECT score, updated FROM entries WHERE board = ? AND user = ?");
    if (select && select.Bind(1, board.id).Bind(2, user).Step() == SQLITE_ROW) {
        entry.exists = true;
        entry.score = select.Int(0);
        entry.updated = select.Int(1);
    }
    return entry;
}

ServiceCall LEADERBOARDSTORE_FindLeaderboard(const char* name)
{
    // A null name becomes empty and FindOrMake refuses it, so the result stays SERVICERESULT_FAIL.
    return SERVICES_Request<LeaderboardFindResult>([name = std::string(name ? name : "")](LeaderboardFindResult& r) {
        sqlite3* db = leaderboardstore_Open();
        Board board;
        if (!db || !leaderboardstore_FindOrMake(db, name, board))
            return;
        r.result = SERVICERESULT_OK;
        r.board = uint64_t(board.id);
        r.found = 1;
    });
}

// Each detail is stored as four bytes, lowest first, so 0x01020304 becomes 04 03 02 01. The count
// is capped at LEADERBOARD_MAX_DETAILS. A null pointer or a count of zero or less gives no bytes.
static std::vector<uint8_t> leaderboardstore_PackDetails(const int32_t* details, int32_t count)
{
    std::vector<uint8_t> bytes;
    for (int32_t i = 0; details && i < std::min(count, LEADERBOARD_MAX_DETAILS); ++i)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(uint8_t(uint32_t(details[i]) >> shift));
    return bytes;
}

ServiceCall LEADERBOARDSTORE_UploadScore(uint64_t boardId, int32_t method, int32_t score, const int32_t* details,
                                         int32_t numDetails)
{
    // Packing happens on the calling thread, so the details array need only live for the duration
    // of this call.
    std::vector<uint8_t> packed = leaderboardstore_PackDetails(details, numDetails);
    // Board and score are filled in first, so even a failed upload reports them.
    return SERVICES_Request<LeaderboardScoreUploaded>([=](LeaderboardScoreUploaded& r) {
        r.board = boardId;
        r.score = score;
        sqlite3* db = leaderboardstore_Open();
        Board board;
        if (!db || !leaderboardstore_FindBoard(db, int64_t(boardId), board))
            return;
        const int64_t user = int64_t(SERVICES_GetUserId());
        const UserEntry old = leaderboardstore_UserEntry(db, board, user);
        if (old.exists)
            r.globalRankPrevious = leaderboardstore_Rank(db, board, old.score, old.updated, user);
        // Better means strictly lower on an ascending board and strictly higher otherwise. An
        // equal score is not better, so under KEEPBEST a tie keeps the old row and its earlier
        // time.
        const bool better = !old.exists || (board.ascending ? score < old.score : score > old.score);
        // The old score stands: the call succeeds with scoreChanged 0 and the previous rank as the
        // new rank. Any method other than KEEPBEST goes on to write.
        if (method == LEADERBOARDUPLOAD_KEEPBEST && !better) {
            r.result = SERVICERESULT_OK;
            r.success = 1;
            r.globalRankNew = r.globalRankPrevious;
            return;
        }
        // A new time is taken only when writing. The new row therefore ranks after any equal score
        // already on the board.
        const int64_t updated = leaderboardstore_Now();
        // A new score drops the content of the old one: it belonged to that run.
        CStatement write(db, "INSERT OR REPLACE INTO entries(board, user, persona, score, updated, details, content, "
                             "content_name, content_data) VALUES(?, ?, ?, ?, ?, ?, 0, NULL, NULL)");
        if (!write)
            return;
        write.Bind(1, board.id).Bind(2, user).Bind(3, std::string(SERVICES_GetPersonaName())).Bind(4, score);
        write.Bind(5, updated).BindBlob(6, packed.data(), packed.size());
        // If the write fails, the result stays FAIL, though globalRankPrevious may already be set.
        if (write.Step() != SQLITE_DONE)
            return;
        r.result = SERVICERESULT_OK;
        r.success = 1;
        r.scoreChanged = 1;
        // The rank is counted after the write, with the same score, time and user that were
        // stored.
        r.globalRankNew = leaderboardstore_Rank(db, board, score, updated, user);
    });
}

ServiceCall LEADERBOARDSTORE_AttachContent(uint64_t boardId, uint64_t content)
{
    return SERVICES_Request<LeaderboardUGCSet>([=](LeaderboardUGCSet& r) {
        r.board = boardId;
        sqlite3* db = leaderboardstore_Open();
        Board board;
        ContentBytes bytes;
        // The content must be found through remote storage, either its own file or a source,
        // before its name and bytes are copied into the row.
        if (!db || !leaderboardstore_FindBoard(db, int64_t(boardId), board) || !remotestorage_GetContent(content, bytes))
            return;
        CStatement update(db, "UPDATE entries SET content = ?, content_name = ?, content_data = ? WHERE board = ? AND "
                              "user = ?");
        if (!update)
            return;
        update.Bind(1, int64_t(content)).Bind(2, bytes.fileName).BindBlob(3, bytes.bytes.data(), bytes.bytes.size());
        update.Bind(4, board.id).Bind(5, int64_t(SERVICES_GetUserId()));
        // sqlite3_changes must be exactly 1, which means the user had a row on this board. Without
        // one, the UPDATE still answers DONE but changes nothing, and the result stays FAIL.
        if (update.Step() == SQLITE_DONE && sqlite3_changes(db) == 1)
            r.result = SERVICERESULT_OK;
    });
}

static void leaderboardstore_RememberPersona(uint64_t user, const std::string& persona)
{
    // operator[] makes the slot if it is missing. snprintf cuts the name to 63 characters and
    // always terminates it. The caller holds leaderboardstore_lock.
    std::array<char, 64>& name = leaderboardstore_personas[user];
    snprintf(name.data(), name.size(), "%s", persona.c_str());
}

ServiceCall LEADERBOARDSTORE_DownloadEntries(uint64_t boardId, int32_t request, int32_t start, int32_t end)
{
    return SERVICES_Request<LeaderboardScoresDownloaded>([=](LeaderboardScoresDownloaded& r) {
        r.board = boardId;
        sqlite3* db = leaderboardstore_Open();
        Board board;
        if (!db || !leaderboardstore_FindBoard(db, int64_t(boardId), board))
            return;
        const int64_t user = int64_t(SERVICES_GetUserId());
        // 1 to 0 is an empty range. A user without an entry therefore gets an empty download for
        // the around-user and friends requests.
        int64_t first = 1, last = 0; // ranks
        if (request == LEADERBOARDREQUEST_GLOBAL) {
            first = std::max<int64_t>(start, 1);
            last = end;
        } else {
            const UserEntry own = leaderboardstore_UserEntry(db, board, user);
            if (own.exists) {
                const int64_t rank = leaderboardstore_Rank(db, board, own.score, own.updated, user);
                // Around the user, start and end are offsets from the user's rank. At rank 10,
                // start -2 and end 2 give ranks 8 to 12. At rank 1, start -5 clamps first to 1.
                first = request == LEADERBOARDREQUEST_GLOBALAROUNDUSER ? std::max<int64_t>(rank + start, 1) : rank;
                last = request == LEADERBOARDREQUEST_GLOBALAROUNDUSER ? rank + end : rank;
            }
        }
        // The range is cut to at most 5000 ranks, so a global request for 1 to 100000 reads ranks
        // 1 to 5000.
        last = std::min(last, first + LEADERBOARDSTORE_MAX_ENTRIES - 1);
        std::vector<DownloadedEntry> entries;
        if (last >= first) {
            CStatement select(db, board.ascending
                                      ? "SELECT user, persona, score, content, details FROM entries WHERE board = ? "
                                        "ORDER BY score ASC, updated ASC, user ASC LIMIT ? OFFSET ?"
                                      : "SELECT user, persona, score, content, details FROM entries WHERE board = ? "
                                        "ORDER BY score DESC, updated ASC, user ASC LIMIT ? OFFSET ?");
            if (!select)
                return;
            // LIMIT is the length of the range and OFFSET is first minus 1. Ranks 8 to 12 thus
            // read 5 rows after skipping 7.
            select.Bind(1, board.id).Bind(2, last - first + 1).Bind(3, first - 1);
            std::vector<std::pair<uint64_t, std::string>> personas;
            // The rank counts every row read, skipped ones included. It stays equal to the row's
            // position in the ORDER BY, which is the order Rank counts in.
            for (int64_t rank = first; select.Step() == SQLITE_ROW; ++rank) {
                const uint64_t owner = uint64_t(select.Int(0));
                // The user's own entry stands in for the user's friends.
                if (request == LEADERBOARDREQUEST_FRIENDS && owner != uint64_t(user))
                    continue;
                DownloadedEntry entry;
                entry.entry.user = owner;
                entry.entry.globalRank = int32_t(rank);
                entry.entry.score = int32_t(select.Int(2));
                entry.entry.content = uint64_t(select.Int(3));
                const std::vector<uint8_t> details = select.Blob(4);
                // Trailing bytes short of a full four are dropped.
                for (size_t i = 0; i + 4 <= details.size(); i += 4)
                    entry.details.push_back(int32_t(uint32_t(details[i]) | uint32_t(details[i + 1]) << 8 |
                                                    uint32_t(details[i + 2]) << 16 | uint32_t(details[i + 3]) << 24));
                entry.entry.numDetails = int32_t(entry.details.size());
                // Personas are gathered during the query and stored afterwards under the lock in
                // one pass, so the lock is not held while SQLite steps.
                personas.emplace_back(owner, select.Text(1));
                entries.push_back(std::move(entry));
            }
            std::lock_guard lock(leaderboardstore_lock);
            for (const auto& [owner, persona] : personas)
                leaderboardstore_RememberPersona(owner, persona);
        }
        std::lock_guard lock(leaderboardstore_lock);
        // Every successful download takes a new handle, empty ones included.
        r.entries = leaderboardstore_nextDownload++;
        r.count = int32_t(entries.size());
        leaderboardstore_downloads[r.entries] = std::move(entries);
        // Beyond 16 downloads the oldest are dropped. A handle read too late then gives false in
        // LEADERBOARDSTORE_GetDownloadedEntry.
        while (leaderboardstore_downloads.size() > LEADERBOARDSTORE_KEPT_DOWNLOADS)
            leaderboardstore_downloads.erase(leaderboardstore_downloads.begin());
        r.result = SERVICERESULT_OK;
    });
}

bool LEADERBOARDSTORE_GetDownloadedEntry(uint64_t entries, int32_t index, LeaderboardEntry& entry, int32_t* details,
                                         int32_t maxDetails)
{
    std::lock_guard lock(leaderboardstore_lock);
    auto found = leaderboardstore_downloads.find(entries);
    if (found == leaderboardstore_downloads.end() || index < 0 || size_t(index) >= found->second.size())
        return false;
    const DownloadedEntry& downloaded = found->second[size_t(index)];
    entry = downloaded.entry;
    // Copies the smaller of maxDetails and the stored count. A null array or a maxDetails of zero
    // or less copies none. entry.numDetails still reports the full stored count.
    for (int32_t i = 0; details && i < maxDetails && size_t(i) < downloaded.details.size(); ++i)
        details[i] = downloaded.details[size_t(i)];
    return true;
}

const char* SERVICES_GetFriendPersonaName(uint64_t user)
{
    // The user's own name comes from the services layer. Other users' names come from downloads
    // they appeared in, and are "" if they never appeared.
    if (user == SERVICES_GetUserId())
        return SERVICES_GetPersonaName();
    std::lock_guard lock(leaderboardstore_lock);
    auto found = leaderboardstore_personas.find(user);
    return found == leaderboardstore_personas.end() ? "" : found->second.data();
}

void LEADERBOARDSTORE_AddEntries(const char* boardName, const LeaderboardSeed* seeds, int32_t count)
{
    // The seeds and their persona strings are copied before posting, so the caller's array and
    // strings may go away once this returns.
    std::vector<std::pair<LeaderboardSeed, std::string>> copies;
    for (int32_t i = 0; i < count; ++i)
        copies.emplace_back(seeds[i], seeds[i].persona ? seeds[i].persona : "");
    services_PostTask([name = std::string(boardName ? boardName : ""), copies = std::move(copies)] {
        sqlite3* db = leaderboardstore_Open();
        Board board;
        if (!db || !leaderboardstore_FindOrMake(db, name, board))
            return;
        // All seed rows are written in one transaction, committed after the loop.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        CStatement write(db, "INSERT OR REPLACE INTO entries(board, user, persona, score, updated) VALUES(?, ?, ?, ?, ?)");
        for (const auto& [seed, persona] : copies) {
            // The statement is reset before each row so it can step again. The next Bind calls
            // then replace the old values.
            sqlite3_reset(*write);
            write.Bind(1, board.id).Bind(2, int64_t(seed.user)).Bind(3, persona).Bind(4, seed.score);
            // Each row takes a fresh, strictly increasing time. Among equal scores, seeds earlier
            // in the array therefore rank first.
            write.Bind(5, leaderboardstore_Now()).Step();
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    });
}

// Content kept with an entry answers a download of its handle.
static bool leaderboardstore_ContentSource(uint64_t content, ContentBytes& out)
{
    sqlite3* db = leaderboardstore_Open();
    // Takes the first row that holds data for this handle. Rows without attached content have
    // content 0 and NULL data.
    CStatement select(db, "SELECT content_name, content_data, user FROM entries WHERE content = ? AND content_data IS "
                          "NOT NULL LIMIT 1");
    if (!select || select.Bind(1, int64_t(content)).Step() != SQLITE_ROW)
        return false;
    out.fileName = select.Text(0);
    out.bytes = select.Blob(1);
    out.owner = uint64_t(select.Int(2));
    return true;
}

// Registration runs once, during static initialisation. remotestorage_AddContentSource ignores a
// source it already holds.
[[maybe_unused]] static const bool leaderboardstore_registered = [] {
    remotestorage_AddContentSource(leaderboardstore_ContentSource);
    return true;
}();
