// The cadastre part of a ZEM exchange file: the same blocks as a ".CAD" file, read without
// code-page detection, with its own layer names, its own tables (a parcel named by district,
// parcel and building numbers) and its own passes at the end.
//
// Main thread only.
#pragma once

#include "cadastre/cadfile/cadreader.h"
#include "map/cadastre/afilec.h"

namespace qm {

struct tcadreading;

class TinZemCadfile : public TinCadfile {
public:
    TinZemCadfile(std::string fileName, std::string_view bytes, tfeedback* progress, tafilec* document)
        : TinCadfile(Variant::Zem, std::move(fileName), bytes, false, progress, document) {}

protected:
    bool RecogniseLayer(const std::string& name) override;
    void ReadTable(std::string rest) override;
    void FinishImport() override;
};

// tafilec::ImportZem: reads the cadastre of the ZEM file into the document, which is named
// after the file with ".a" and left unsaved.
// The map window's reading of the cadastre of a ZEM file into a new cadastral map, as
// ImportCadCadastre does for a ".CAD" file.
bool ImportZemCadastre(tafilec& doc, const std::string& fileName, const std::string& targetPath, tfeedback* progress,
                       tcadtablesbefore* before = nullptr, tcadreading* reading = nullptr);

Result<tcadfilereport> ImportZemFile(tafilec& doc, const std::string& fileName, tfeedback* progress, int option);

} // namespace qm
