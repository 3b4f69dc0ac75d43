#pragma once

// Kinds of platform calls, for fault injection and latency settings of the simulated runtime.
enum class SimCall {
    DpGet,
    DpConnect,
    DpDisconnect,
    DpQueryConnectSingle,
    DpQueryDisconnect,
    DpQuery,
    HotLink, // value and alert changes delivered to open connections
    GetId,
    GetSystemId,
    GetSystemName, // Manager::getSystemName and DpIdentification::getSystemName
    DpGetComment,
    DpGetFormat,
    DpGetUnit,
    GetTypeId,
    GetIdSet,
    GetRoot,
    GetDpName,
    GetDpAlias,
    FillInTypeId,
    GetTypeName,
    GetAllSystems,
    GetElementId,
    ConvertToString,
    CheckIn,
    StartFunc,
    CtrlResult, // delivery of a CTRL function's result
};
