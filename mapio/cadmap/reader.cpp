// Reading a cadastral map document from the bytes of its file: the version gate, the
// sections in file order, and what every read ends with.
#include "mapio/cadmap/cadmap.h"
#include "mapio/cadmap/cadmapio.h"

#include "core/codepage.h"
#include "core/feedback.h"
#include "map/cadastre/afilec.h"
#include "map/elements/contourgeom.h"
#include "map/sheet/ramka.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <new>

namespace qm {

namespace {

// The coordinate system from the frame's 1970 zone, or the frame's zone from the system.
void ResolveCoordSystem(tafilec& doc) {
    tramka& frame = *doc.Frame;
    if (doc.CoordSystem == -1) {
        if (frame.zone == 0)
            frame.zone = static_cast<uint8_t>(DetectRectCoordSystem(doc.Bounds, doc.OriginX, doc.OriginY));
        switch (frame.zone) {
        case 3:
            doc.CoordSystem = 0;
            break;
        case 5:
            doc.CoordSystem = 1;
            break;
        case 7:
            doc.CoordSystem = 2;
            break;
        case 9:
            doc.CoordSystem = 3;
            break;
        default:
            break;
        }
    } else if (doc.CoordSystem >= 0 && doc.CoordSystem <= 3 && frame.zone == 0) {
        frame.zone = static_cast<uint8_t>(3 + 2 * doc.CoordSystem);
    }
}

} // namespace

tcadmapresult ReadCadMap(tafilec& doc, std::string_view bytes, const tcadreadoptions& options) {
    tcadmapresult result;
    const std::string version = cadmap::VersionOf(bytes);
    if (version >= "V5.51" && version < "V6.11") {
        result.Refused = true;
        result.Message = W1251("Грешна версия на файла ") + version;
        return result;
    }
    if (version > CadMapVersion) {
        result.Refused = true;
        result.ConfirmBox = true;
        // The "a" of "файл" is the Latin letter in this text.
        result.Message = W1251("Грешна версия на ф") + "a" + W1251("йл ") + version;
        return result;
    }

    doc.Ready = 0;
    doc.Version = version;
    doc.VersionFlags = {version <= "V6.11", version >= "V6.17", version >= "V6.21", version >= "V6.22"};
    if (options.TakeFileName) doc.SetFileName(options.FileName);
    cadmap::twarnings warn(result.Warnings);
    const std::string shown = MessageName(options.FileName);
    bool whole = true;
    // Older versions carry no content this program reads: the map stays empty.
    if (version >= "V6.09") {
        cadmap::treader r(doc, warn, bytes, cadmap::LayoutOf(version), options.Gauge);
        r.KeepOrigin = options.KeepOrigin;
        if (r.Gauge) r.Gauge->Reset(static_cast<int32_t>(std::min<size_t>(bytes.size(), INT32_MAX)));
        size_t stopped = 0;
        std::string why;
        try {
            cadmap::ReadHeader(r);
            cadmap::ReadLines(r);
            cadmap::ReadTerritories(r);
            cadmap::ReadTexts(r);
            cadmap::ReadSigns(r);
            cadmap::ReadPoints(r);
            cadmap::ReadTail(r);
        } catch (const cadmap::tformaterror& e) {
            whole = false;
            stopped = e.Offset;
            why = e.Detail;
        } catch (const std::bad_alloc&) {
            whole = false;
            stopped = r.In.Pos();
            why = W1251("няма достатъчно памет");
        } catch (const std::exception& e) {
            whole = false;
            stopped = r.In.Pos();
            why = e.what();
        }
        if (r.DroppedSigns > 0)
            warn.Add(std::to_string(r.DroppedSigns) + W1251(" знака на мястото на знак от същия вид са пропуснати"));
        if (r.DroppedPoints > 0)
            warn.Add(std::to_string(r.DroppedPoints) + W1251(" точки на мястото на точка от същия вид са пропуснати"));
        if (!whole) {
            result.StoppedAt = static_cast<int64_t>(stopped);
            result.ConfirmBox = true;
            result.Message =
                W1251("Грешен формат на файла. ") + shown + W1251(", байт ") + std::to_string(stopped) + ": " + why;
            // What was read stays, but saving it would replace the whole file by a part.
            doc.ReadOnly = 1;
            warn.Add(W1251("Файлът ") + shown + W1251(" е прочетен до байт ") + std::to_string(stopped) +
                     W1251(" и картата е отворена само за четене."));
        }
        if (r.Gauge) r.Gauge->SetPos(r.Gauge->GetMax());
    }
    warn.Finish();
    doc.Loaded = 1;
    ResolveCoordSystem(doc);
    doc.Saved = 1;
    doc.Ready = 1;
    doc.LinkInnerContours();
    result.Ok = whole;
    return result;
}

} // namespace qm
