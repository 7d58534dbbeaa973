// Makes a new ledger file from the schema and the seed rows: makedb OUT SCHEMA.sql SEED.sql
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "makedb: cannot read %s\n", path);
        std::exit(1);
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: makedb OUT SCHEMA.sql SEED.sql\n");
        return 2;
    }
    std::remove(argv[1]);
    // The ledger is private to its owner from its first byte.
    umask(S_IRWXG | S_IRWXO);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "makedb: %s\n", sqlite3_errmsg(db));
        return 1;
    }
    const std::string script = "BEGIN;\n" + ReadFile(argv[2]) + "\n" + ReadFile(argv[3]) + "\nCOMMIT;\n";
    char* error = nullptr;
    if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "makedb: %s\n", error ? error : "unknown error");
        sqlite3_free(error);
        sqlite3_close(db);
        return 1;
    }
    sqlite3_close(db);
    return 0;
}
