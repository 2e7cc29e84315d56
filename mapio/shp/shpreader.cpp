#include "mapio/shp/shpreader.h"

#include "core/codepage.h"
#include "core/feedback.h"
#include "core/pointbatch.h"
#include "core/pointregistry.h"
#include "geo/coordtrans.h"
#include "geo/ellipsoid.h"
#include "map/elements/line.h"
#include "map/forest/afile.h"
#include "mapio/forestmap/mapformat.h"
#include "mapio/shp/shpgeographic.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <type_traits>

namespace qm {

static_assert(std::endian::native == std::endian::little && sizeof(tdpoint) == 16 &&
                  std::is_trivially_copyable_v<tdpoint>,
              "a ring's points are copied as the file's pairs of little-endian doubles");

namespace {

const unsigned char* At(std::string_view bytes, size_t offset) {
    return reinterpret_cast<const unsigned char*>(bytes.data()) + offset;
}

std::string FileText(std::string_view fileName) {
    return MessageName(fileName);
}

Status FileError(std::string_view fileName, const char* reasonUtf8) {
    return Status(1, W1251("Файлът ") + FileText(fileName) + ": " + W1251(reasonUtf8));
}

Status RecordError(std::string_view fileName, int32_t index, const char* reasonUtf8) {
    return Status(1, W1251("Файлът ") + FileText(fileName) + W1251(", запис ") + std::to_string(index) + ": " +
                         W1251(reasonUtf8));
}

bool Sane(double v) {
    return std::isfinite(v) && std::fabs(v) <= 1e10;
}

bool IsPoly(int32_t type) {
    return type == 3 || type == 5 || type == 13 || type == 15;
}

bool Readable(int32_t type) {
    return type == 1 || type == 11 || IsPoly(type);
}

} // namespace

Result<tshpheader> ParseShpHeader(std::string_view bytes, std::string_view fileName) {
    if (bytes.size() < kShpHeaderSize) return FileError(fileName, "файлът е по-къс от заглавието на шейп.");
    tshpheader h;
    h.FileCode = GetBigInt(At(bytes, 0));
    if (h.FileCode != kShpFileCode) return FileError(fileName, "това не е шейп файл (грешен код на файла).");
    h.LengthWords = GetBigInt(At(bytes, 24));
    h.Version = GetLittleInt(At(bytes, 28));
    h.ShapeType = GetLittleInt(At(bytes, 32));
    h.Box = {GetDouble(At(bytes, 36)), GetDouble(At(bytes, 44)), GetDouble(At(bytes, 52)), GetDouble(At(bytes, 60))};
    if (!std::isfinite(h.Box.Xmin) || !std::isfinite(h.Box.Ymin) || !std::isfinite(h.Box.Xmax) ||
        !std::isfinite(h.Box.Ymax))
        return FileError(fileName, "обхватът в заглавието не е число.");
    return h;
}

Result<int32_t> ShxRecordCount(std::string_view bytes, std::string_view fileName) {
    Result<tshpheader> h = ParseShpHeader(bytes, fileName);
    if (!h.ok()) return h.status();
    const int64_t length = int64_t(h.value().LengthWords) * 2;
    if (length < kShpHeaderSize || length > static_cast<int64_t>(bytes.size()))
        return FileError(fileName, "дължината в заглавието не отговаря на файла (индексът е непълен).");
    return static_cast<int32_t>((length - kShpHeaderSize) / 8);
}

namespace {

// The records of a file in memory.
class tmemoryrecords {
public:
    explicit tmemoryrecords(std::string_view bytes) : bytes_(bytes) {}
    uint64_t Left() const { return bytes_.size() - pos_; }
    // The next n bytes (n <= Left()), valid while the bytes are.
    std::string_view Take(size_t n) {
        const std::string_view piece = bytes_.substr(pos_, n);
        pos_ += n;
        return piece;
    }

private:
    std::string_view bytes_;
    size_t pos_ = kShpHeaderSize;
};

// The records of a file read from disk one record at a time, into one buffer that grows to
// the longest record, so that only a record's bytes are held, never the whole file.
class tfilerecords {
public:
    tfilerecords(std::ifstream& in, uint64_t size) : in_(in), size_(size) {}
    uint64_t Left() const { return size_ - pos_; }
    // The next n bytes (n <= Left()), valid until the next call; empty when they could not be read.
    std::string_view Take(size_t n) {
        if (buffer_.size() < n) buffer_.resize(n);
        pos_ += n;
        if (!in_.read(buffer_.data(), std::streamsize(n))) return {};
        return std::string_view(buffer_.data(), n);
    }

private:
    std::ifstream& in_;
    uint64_t size_;
    uint64_t pos_ = kShpHeaderSize;
    std::string buffer_;
};

// Walks the records after the header (see ReadShpRecords).
template <class Records>
Result<tshpstop> WalkRecords(Records& records, int32_t fileType, std::string_view fileName, int32_t maxRecords,
                             const std::function<bool(const tshprecord&)>& sink, int32_t* reached = nullptr) {
    int32_t dummy = 0;
    int32_t& index = reached ? *reached : dummy;
    index = 0;
    tshprecord rec;
    std::vector<int32_t> starts;
    while (records.Left() > 0 && (maxRecords < 0 || index < maxRecords)) {
        ++index;
        if (records.Left() < 8) return RecordError(fileName, index, "заглавието на записа е непълно.");
        const std::string_view head = records.Take(8);
        if (head.size() != 8) return RecordError(fileName, index, "записът не може да бъде прочетен.");
        rec.Number = GetBigInt(At(head, 0));
        rec.Parts.clear();
        const int64_t content = int64_t(GetBigInt(At(head, 4))) * 2;
        if (content < 4 || uint64_t(content) > records.Left())
            return RecordError(fileName, index, "дължината на записа излиза извън файла.");
        const std::string_view c = records.Take(static_cast<size_t>(content));
        if (c.size() != static_cast<size_t>(content))
            return RecordError(fileName, index, "записът не може да бъде прочетен.");
        rec.Type = GetLittleInt(At(c, 0));
        if (rec.Type == 0) continue; // a null shape holds nothing
        // A file of a type the map cannot take; a record of another type than its file's is
        // a damaged record, whatever its type.
        if (!Readable(fileType)) return tshpstop::Unsupported;
        if (rec.Type != fileType) return RecordError(fileName, index, "типът на записа се различава от типа на файла.");
        if (rec.Type == 1 || rec.Type == 11) {
            if (content < (rec.Type == 1 ? 20 : 28)) return RecordError(fileName, index, "записът е по-къс от точка.");
            const tdpoint p{GetDouble(At(c, 4)), GetDouble(At(c, 12))};
            if (!Sane(p.X) || !Sane(p.Y)) return RecordError(fileName, index, "координатите не са допустими числа.");
            rec.Parts.push_back({p});
        } else {
            if (content < 44) return RecordError(fileName, index, "записът е по-къс от заглавието на линия.");
            const int32_t parts = GetLittleInt(At(c, 36));
            const int32_t points = GetLittleInt(At(c, 40));
            if (parts < 0 || points < 0 || (points > 0 && parts == 0) || parts > points)
                return RecordError(fileName, index, "броят на частите или точките е невъзможен.");
            if (44 + 4 * int64_t(parts) + 16 * int64_t(points) > content)
                return RecordError(fileName, index, "частите и точките не се побират в записа.");
            starts.assign(static_cast<size_t>(parts), 0);
            for (int32_t i = 0; i < parts; ++i) {
                starts[static_cast<size_t>(i)] = GetLittleInt(At(c, 44 + 4 * static_cast<size_t>(i)));
                const int32_t s = starts[static_cast<size_t>(i)];
                const int32_t prev = i ? starts[static_cast<size_t>(i - 1)] : -1;
                if ((i == 0 && s != 0) || s <= prev || s >= points)
                    return RecordError(fileName, index, "началата на частите не са по ред.");
            }
            const size_t base = 44 + 4 * static_cast<size_t>(parts);
            for (int32_t i = 0; i < parts; ++i) {
                const int32_t end = i + 1 < parts ? starts[static_cast<size_t>(i + 1)] : points;
                const auto first = static_cast<size_t>(starts[static_cast<size_t>(i)]);
                // The part's pairs of little-endian doubles are the ring's points as they lie.
                tdring ring(static_cast<size_t>(end) - first);
                std::memcpy(ring.data(), At(c, base + 16 * first), 16 * ring.size());
                for (const tdpoint& p : ring)
                    if (!Sane(p.X) || !Sane(p.Y))
                        return RecordError(fileName, index, "координатите не са допустими числа.");
                rec.Parts.push_back(std::move(ring));
            }
        }
        if (!sink(rec)) break;
    }
    return tshpstop::End;
}

// Walks every record of the file, past the count the index gives: a damaged record within
// that count fails, one past it ends the walk as the index would have (bytes after the
// listed records are not always records).
template <class Records>
Result<tshpstop> WalkPastIndex(Records& records, int32_t fileType, std::string_view fileName, int32_t listed,
                               const std::function<bool(const tshprecord&)>& sink) {
    int32_t reached = 0;
    Result<tshpstop> walked = WalkRecords(records, fileType, fileName, -1, sink, &reached);
    if (!walked.ok() && reached > listed) return tshpstop::End;
    return walked;
}

} // namespace

Result<tshpstop> ReadShpRecords(std::string_view bytes, std::string_view fileName, int32_t maxRecords,
                                const std::function<bool(const tshprecord&)>& sink) {
    Result<tshpheader> header = ParseShpHeader(bytes, fileName);
    if (!header.ok()) return header.status();
    tmemoryrecords records(bytes);
    return WalkRecords(records, header.value().ShapeType, fileName, maxRecords, sink);
}

tdbfcodepage ShpDbfCodePage(std::string_view cpgText, bool hasCpg, uint8_t languageByte) {
    if (hasCpg) {
        std::string t = AnsiUpperCase(cpgText);
        std::string compact;
        for (char ch : t)
            if (ch != ' ' && ch != '\r' && ch != '\n' && ch != '\t' && ch != '-' && ch != '_') compact += ch;
        if (compact == "UTF8" || compact == "65001") return tdbfcodepage::Utf8;
        if (compact == "866" || compact == "CP866" || compact == "IBM866" || compact == "OEM866")
            return tdbfcodepage::Dos866;
        if (!compact.empty()) return tdbfcodepage::Win1251;
    }
    if (languageByte == 0x26 || languageByte == 0x65) return tdbfcodepage::Dos866;
    return tdbfcodepage::Win1251;
}

std::string DbfTextToAnsi(std::string_view text, tdbfcodepage page) {
    switch (page) {
    case tdbfcodepage::Utf8:
        return Utf8ToWin1251(text);
    case tdbfcodepage::Dos866:
        return OemToAnsiStr(Dos866ToMik(text));
    case tdbfcodepage::Win1251:
        break;
    }
    return std::string(text);
}

int32_t GuessZone1970(double xmin, double ymin, double xmax, double ymax) {
    if ((xmax < 25.0 && ymax < 42.6) || (xmax < 24.0 && ymax < 43.0)) return 3;
    if ((xmin > 25.2 && ymax < 42.6) || (xmin > 25.6 && ymax < 42.9)) return 1;
    if ((xmin > 25.2 && ymin > 43.0) || (xmin > 25.7 && ymin > 42.9)) return 2;
    if ((xmax < 25.0 && ymin > 43.0) || (xmin > 24.1 && xmax < 25.6 && ymin > 42.7 && ymax < 43.0)) return 0;
    return -1;
}

bool BoxLooksGeographic(const tshpbox& box) {
    return box.Xmin >= -180 && box.Xmax <= 180 && box.Ymin >= -90 && box.Ymax <= 90;
}

namespace {

bool ValidSystem(int32_t system) {
    return system >= 0 && system < CoordSysCount - 1;
}

// Whether a point of the file goes through a conversion on its way into the document's
// system; without one it stands as it is.
bool Converts(const tafile& doc, const tshpimport& options) {
    return options.Geographic ||
           (options.ShpSystem != doc.CoordSystem && ValidSystem(options.ShpSystem) && ValidSystem(doc.CoordSystem));
}

// A point of the file in the document's system, before the reference point is taken off.
std::optional<tdpoint> ShpPointToSystem(const tafile& doc, const tshpimport& options, double x, double y) {
    const int32_t target = doc.CoordSystem;
    const bool targetValid = ValidSystem(target);
    double e = x, n = y;
    if (!Converts(doc, options)) return tdpoint{e, n};
    if (options.Geographic) {
        const UtmPoint u = GeoToUtm(Ellipsoids()[EllWgs84], x, y, 0.9996L);
        const int32_t utm = u.zone == 34 ? 8 : u.zone == 35 ? 9 : -1;
        if (utm < 0 || !targetValid || !CoordTransform(utm, target).Transform(u.northing, u.easting, n, e))
            return std::nullopt;
    } else {
        const tcoordtrans& t = CoordTransform(options.ShpSystem, target);
        double outN = 0, outE = 0;
        if (t.Defined() && t.Transform(y, x, outN, outE)) {
            e = outE;
            n = outN;
        }
    }
    return tdpoint{e, n};
}

} // namespace

std::optional<tdpoint> ShpPointToMap(const tafile& doc, const tshpimport& options, double x, double y) {
    const std::optional<tdpoint> p = ShpPointToSystem(doc, options, x, y);
    if (!p) return std::nullopt;
    return tdpoint{p->X - doc.Origin.X, p->Y - doc.Origin.Y};
}

tdpoint ShpImportOrigin(const tafile& doc, const tshpimport& options, const tshpbox& box) {
    double e = box.Xmin, n = box.Ymin;
    bool any = false;
    // The centre too: a conversion may hold inside the box and not at its corners.
    for (const tdpoint& at :
         {tdpoint{box.Xmin, box.Ymin}, tdpoint{box.Xmax, box.Ymin}, tdpoint{box.Xmin, box.Ymax},
          tdpoint{box.Xmax, box.Ymax}, tdpoint{(box.Xmin + box.Xmax) / 2, (box.Ymin + box.Ymax) / 2}}) {
        const std::optional<tdpoint> p = ShpPointToSystem(doc, options, at.X, at.Y);
        if (!p) continue;
        e = any ? std::min(e, p->X) : p->X;
        n = any ? std::min(n, p->Y) : p->Y;
        any = true;
    }
    const tdpoint origin{std::trunc(e / 100000) * 100000, std::trunc(n / 100000) * 100000};
    // A box far past any map gives no reference point: the map could not be saved.
    if (!forestmap::ValidReference(origin.X) || !forestmap::ValidReference(origin.Y))
        return tdpoint{doc.Origin.X, doc.Origin.Y};
    return origin;
}

namespace {

using tshpsink = std::function<bool(const tshprecord&)>;

// The records walk(sink) hands over into the document (see ImportShapeBytes).
Result<tshpimportresult> ImportRecords(tafile& doc, const tshpheader& header, int32_t recordCount,
                                       const tshpimport& options, tfeedback* progress,
                                       const std::function<Result<tshpstop>(const tshpsink&)>& walk) {
    if (progress) {
        progress->SetCaption(W1251("Импорт на шейп"));
        progress->Reset(recordCount);
    }
    if (options.Geographic)
        if (Status convertible = CheckShpConversion(doc, header.Box); !convertible.ok()) return convertible;
    tshpimportresult result;
    // The map's bounds as RecalcBounds finds them once the import ends: what the map held,
    // widened over every vertex of a line as it is appended. The merges that follow keep
    // every position, so nothing is read back through the links.
    doc.RecalcBounds();
    tsinglerect bounds = doc.Bounds;
    // Every vertex is appended as a point of its own and the index takes them in once the
    // walk ends, however it ends: the records before a failure stay imported.
    tpointbatch vertices(*doc.Points);
    // A record's points in the document's coordinates, converted whole before any is stored.
    std::vector<tdpoint> converted;
    std::optional<tdpoint> unconverted;
    const bool converts = Converts(doc, options);
    const auto convert = [&](const tshprecord& rec) {
        converted.clear();
        for (const tdring& part : rec.Parts)
            for (const tdpoint& q : part) {
                // As ShpPointToMap gives it, without its calls for each of a million points.
                if (!converts) {
                    converted.push_back({q.X - doc.Origin.X, q.Y - doc.Origin.Y});
                    continue;
                }
                const std::optional<tdpoint> p = ShpPointToMap(doc, options, q.X, q.Y);
                if (!p) {
                    unconverted = q;
                    return false;
                }
                converted.push_back(*p);
            }
        return true;
    };
    auto add = [&](const tshprecord& rec) {
        if (!convert(rec)) return false;
        ++result.Records;
        if (rec.Type == 1 || rec.Type == 11) {
            const tdpoint p = converted[0];
            doc.FreePoints.push_back(vertices.Add(static_cast<float>(p.X), static_cast<float>(p.Y)));
            ++result.Points;
        } else {
            const uint8_t type = (rec.Type == 5 || rec.Type == 15) ? options.ContourLineType : options.LineType;
            size_t next = 0;
            for (const tdring& part : rec.Parts) {
                if (part.empty()) continue;
                auto line = std::make_unique<tline>(doc.Points.get(), type);
                line->First = doc.Points->Count();
                // The line's bounds as CalcBounds makes them, from the vertices at hand.
                const float x0 = static_cast<float>(converted[next].X), y0 = static_cast<float>(converted[next].Y);
                tsinglerect box{x0, y0, x0, y0};
                for (size_t i = 0; i < part.size(); ++i) {
                    const tdpoint p = converted[next++];
                    const float x = static_cast<float>(p.X), y = static_cast<float>(p.Y);
                    vertices.Add(x, y);
                    box.IncludePoint(x, y);
                    bounds.IncludePoint(x, y);
                }
                line->Last = doc.Points->Count() - 1;
                if (line->Last > line->First)
                    line->Bounds = box;
                else
                    line->CalcBounds(); // a line of one vertex gets a second point of its own
                if (doc.InsertLine(line.get(), type)) {
                    line.release();
                    ++result.Lines;
                }
            }
        }
        if (progress) progress->StepBy(1);
        return true;
    };
    Result<tshpstop> read = walk(add);
    vertices.End();
    doc.Bounds = bounds;
    doc.Saved = 0;
    if (!read.ok()) return read.status();
    if (unconverted) return ShpPointNotConverted(doc, unconverted->X, unconverted->Y);
    result.Unsupported = read.value() == tshpstop::Unsupported;
    return result;
}

} // namespace

Result<tshpimportresult> ImportShapefile(tafile& doc, const std::string& shpPath, int32_t recordCount,
                                         const tshpimport& options, tfeedback* progress) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(shpPath, ec);
    std::ifstream in(shpPath, std::ios::binary);
    if (ec || !in) return FileError(shpPath, "не може да бъде отворен.");
    // The records are read one by one as the walk reaches them: a file of millions of
    // vertices is never held whole.
    std::string head(std::min<uintmax_t>(size, kShpHeaderSize), '\0');
    if (!in.read(head.data(), std::streamsize(head.size()))) return FileError(shpPath, "не може да бъде прочетен.");
    Result<tshpheader> header = ParseShpHeader(head, shpPath);
    if (!header.ok()) return header.status();
    tfilerecords records(in, size);
    return ImportRecords(doc, header.value(), recordCount, options, progress, [&](const tshpsink& sink) {
        return WalkPastIndex(records, header.value().ShapeType, shpPath, recordCount, sink);
    });
}

Result<tshpimportresult> ImportShapeBytes(tafile& doc, std::string_view bytes, std::string_view label,
                                          int32_t recordCount, const tshpimport& options, tfeedback* progress) {
    Result<tshpheader> header = ParseShpHeader(bytes, label);
    if (!header.ok()) return header.status();
    tmemoryrecords records(bytes);
    return ImportRecords(doc, header.value(), recordCount, options, progress, [&](const tshpsink& sink) {
        return WalkPastIndex(records, header.value().ShapeType, label, recordCount, sink);
    });
}

} // namespace qm
