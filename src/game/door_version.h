// The door's name and version, as the kit shows them and --version prints.
#pragma once

inline constexpr char kDoorName[] = "QOR*ZAN DOOR";
inline constexpr char kDoorVersion[] = "1.04";
