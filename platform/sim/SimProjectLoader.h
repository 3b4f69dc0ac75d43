#pragma once

#include "OaStubExport.h"

#include <QByteArray>
#include <QString>

class QJsonObject;
class SimProject;
class SimSectionReader;

// Loads a simulated project from a JSON project file and installs it into the runtime. A file with an error is
// refused with a text that names the place ("dps[2].elements.state.value: ..."); nothing is half-loaded: the
// running project stays as it was. Top-level keys it does not know go to registered section readers; a key
// without reader is an error. UI thread.
//
//   {
//     "languages": ["en_US.utf8", "de_AT.utf8"], "activeLanguage": 0,
//     "systems": [{ "number": 1, "name": "System1", "own": true, "connected": true }],
//     "types": [{ "name": "Pump", "rootType": "int" (optional),
//                 "elements": [{ "path": "state.value", "type": "int" }] }],
//     "dps": [{ "name": "pump1", "type": "Pump", "system": "System1" (default own), "number": 7 (optional),
//               "elements": { "state.value": { "value": 1, "comment": "text" | { "<language>": "text" },
//                                              "alias": "", "format": "%6.2f", "unit": "bar",
//                                              "alert": { "ranges": [{ "detail": 1, "text": ..., "abbr": ...,
//                                                  "prior": 0..255, "ackType": 0, "ackable": true, "ackOblig": false,
//                                                  "cameUnackColor": "", "cameUnackForeColor": "",
//                                                  "cameAckColor": "", "cameAckForeColor": "",
//                                                  "wentUnackColor": "", "wentUnackForeColor": "",
//                                                  "wentAckColor": "", "wentAckForeColor": "",
//                                                  "fontStyle": "", "panel": "",
//                                                  "panelParams": [], "dest": 0, "sum": false }] } },
//                             ".": { "alias": "data point alias" } } }],
//     "projectPaths": ["relative/to/the/file", ...], "productPath": "...",
//     "ctrlLibraries": { "lib.ctl": { "func": { "result": <JSON value>, "byFirstArgument": { "<text>": <JSON> },
//                                               "delayMs": 0 } } }
//   }
// Value types: see SimValueCodec::typeNames. CTRL results are JSON values (SimValueCodec::fromJson), chosen by the
// text of the call's first argument, else "result"; null or absent means no return value.
class OASTUB_EXPORT SimProjectLoader
{
public:
    // Relative project paths are taken from the file's directory.
    static bool loadFile(const QString& path, QString& error);
    static bool loadJson(const QByteArray& json, const QString& baseDir, QString& error);
    // The file's root object, already parsed.
    static bool loadJson(const QJsonObject& root, const QString& baseDir, QString& error);
    // Only reads (no section readers, no install).
    static bool parse(const QByteArray& json, const QString& baseDir, SimProject& project, QString& error);

    // `reader` is not owned and must outlive its registration.
    static void registerSectionReader(const QString& key, SimSectionReader* reader);
    static void unregisterSectionReader(const QString& key);
};
