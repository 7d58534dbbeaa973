#pragma once
// A spreadsheet workbook (.xlsx) of one worksheet of text cells, written straight into a device as its rows come:
// the zip container and the few parts a spreadsheet program needs. Only the row being filled is held; each
// distinct short text is kept once in the shared strings part, up to a bound, and any other text stands in its
// cell. Every failure raises a VError; once the device or the zip container has failed, the package stays failed
// and never completes. Characters XML cannot hold are kept as the format's "_xHHHH_" escapes.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <zlib.h>

#include <string>
#include <vector>

class QIODevice;

// A zip archive written front to back: each entry deflated at a fast level, its CRC-32 and sizes in a data
// descriptor after it, then the central directory. Plain zip only: an entry, an offset or the directory that
// would not fit its 32-bit fields, or a 65,535th entry, is refused with a VError rather than written wrong.
class ZipWriter {
public:
    // The largest size or offset plain zip stores as it is (all ones marks the 64-bit extension).
    static constexpr quint64 kPlainZipLimit = 0xFFFFFFFEu;

    // `limit` lowers the largest size and offset allowed, for the tests of the refusal.
    explicit ZipWriter(QIODevice& device, quint64 limit = kPlainZipLimit);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Starts an entry; the one before must be ended.
    void Begin(const QByteArray& name);
    void Write(const char* data, size_t size);
    void End();
    // Writes the central directory: the archive is complete, and nothing more can be added.
    void Finish();
    // Why the archive failed; empty while it has not.
    const QString& Failure() const { return failure_; }

private:
    struct Entry {
        QByteArray name;
        quint32 crc = 0;
        quint64 compressed = 0;
        quint64 size = 0;
        quint64 offset = 0;
    };

    void Check() const;
    [[noreturn]] void Fail(const QString& reason);
    void Put(const char* data, size_t size);
    void Deflate(int flush);
    void CheckFits(quint64 value, const char* what);

    QIODevice& device_;
    quint64 limit_;
    z_stream stream_{};
    bool streamReady_ = false;
    std::vector<char> out_;
    quint64 written_ = 0; // bytes handed to the device
    std::vector<Entry> entries_;
    Entry current_;
    bool inEntry_ = false;
    bool finished_ = false;
    QString failure_;
    quint16 dosTime_ = 0;
    quint16 dosDate_ = 0;
};

class XlsxPackage {
public:
    static constexpr int kMaxRow = 1048576;
    static constexpr int kMaxColumn = 16384;
    // The most UTF-16 code units a spreadsheet program keeps in a cell.
    static constexpr int kMaxText = 32767;

    // Writes the fixed parts and opens the worksheet; the device must be open for writing.
    explicit XlsxPackage(QIODevice& device, quint64 zipLimit = ZipWriter::kPlainZipLimit);
    ~XlsxPackage();
    XlsxPackage(const XlsxPackage&) = delete;
    XlsxPackage& operator=(const XlsxPackage&) = delete;

    // Cell (row, column), 1-based, holds the text. Rows come in order, the cells of a row in any order (the last
    // text given to a cell stays); a cell of a row before the current one, or outside the worksheet, or a text
    // longer than kMaxText, is refused.
    void Write(int row, int column, const QString& text);
    // Ends the worksheet and writes the shared strings and the zip's directory, once.
    void Finish();

private:
    struct Cell {
        int column;
        QString text;
    };
    struct Recent {
        QString text;
        quint32 index = 0;
    };

    void FlushRow();
    void AppendCell(int column, const QString& text, const char* rowDigits, size_t rowLength);
    // The text's index among the shared strings, or -1 when it stands in its cell.
    qint64 Shared(int column, const QString& text);
    char* Reserve(size_t bytes);
    void Drain(bool all);

    ZipWriter zip_;
    std::vector<char> xml_; // the worksheet's text not yet handed to the zip
    size_t used_ = 0;
    std::vector<Cell> cells_; // the current row
    int row_ = 0;
    bool sorted_ = true;
    bool finished_ = false;
    QHash<QString, quint32> shared_;
    std::string sharedXml_; // the <si> elements, in index order
    quint64 sharedUses_ = 0;
    std::vector<Recent> recent_; // per column, the last shared text written there
};
