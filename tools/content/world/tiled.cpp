// Reading and writing Tiled's TMX maps. The layout mapc takes:
//   map properties  chips, background, music, itembox (file names, empty =
//                   none), format (int) and spawn ("0 1 1 1 0 0");
//   one tileset     of 256 tiles, firstgid 1, its picture the chip sheet;
//                   each tile's attribute in its int property "attr";
//   one tile layer  15 rows of CSV; gid 0 (or the tileset's tile 0) is the
//                   empty tile 0, tileset tile n is tile number n;
//   object layers   objects of type enemy (property slot), box (item),
//                   switch (number, present) and platform (kind), placed at
//                   the cell nearest to their top-left corner.
#include "tiled.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>

namespace world {

namespace {

// The sheet is 16 tiles wide, so the 256 tiles make 16 rows and the picture is square: 16 * 32 =
// 512 pixels a side. That is why kSheetPixels serves as both width and height in writeTiledMap.
constexpr int kSheetColumns = 16;
constexpr int kSheetPixels = kSheetColumns * kTile;
// The firstgid that writeTiledMap declares and csvRows adds to each tile number. The two must
// agree, or every tile would read back shifted.
constexpr int kFirstGid = 1;
// Tiled keeps flips and rotations in the top bits of a gid; the game draws
// tiles as they are.
constexpr std::uint32_t kGidFlipBits = 0xF0000000u;

// A parsed XML file and its text, to turn node offsets into line numbers.
struct XmlFile {
    // text has to stay the exact bytes document was parsed from, because lineOf counts line breaks
    // in it up to a node's offset in the parsed buffer.
    std::string path;
    std::string text;
    pugi::xml_document document;

    int lineOf(const pugi::xml_node& node) const {
        std::ptrdiff_t offset = node.offset_debug();
        if (offset < 0 || static_cast<size_t>(offset) > text.size()) return 1;
        return 1 + static_cast<int>(std::count(text.begin(), text.begin() + offset, '\n'));
    }
    std::string where(const pugi::xml_node& node) const { return path + ":" + std::to_string(lineOf(node)); }
};

// Fills path, text and document together; on failure error names the path, and for broken XML the
// line as well.
bool loadXml(const std::string& path, XmlFile& file, MapError& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error.message = path + ": cannot open";
        return false;
    }
    std::ostringstream contents;
    contents << in.rdbuf();
    file.path = path;
    file.text = contents.str();
    // load_buffer parses a copy of its own, so file.text keeps its line breaks for lineOf.
    pugi::xml_parse_result parsed = file.document.load_buffer(file.text.data(), file.text.size());
    if (!parsed) {
        // The offset is capped at the text's size so that the count can't run past the end of the
        // string.
        int line =
            1 + static_cast<int>(std::count(
                    file.text.begin(),
                    file.text.begin() + std::min<std::ptrdiff_t>(parsed.offset, file.text.size()), '\n'));
        error.message =
            path + ":" + std::to_string(line) + ": not readable XML (" + parsed.description() + ")";
        return false;
    }
    return true;
}

// The result is false on every call, so a reader can report an error and leave in one step with
// "return refuse(...)".
bool refuse(MapError& error, const XmlFile& file, const pugi::xml_node& node, const std::string& what) {
    error.message = file.where(node) + ": " + what;
    return false;
}

// Takes a number only if nothing but white space surrounds it: " 12\n" gives 12, while "12x", "1
// 2" and an empty text fail. The trimming comes first because from_chars doesn't skip leading
// blanks, and the test of ptr against end catches trailing characters. After a failure value may
// still have been written, so callers must go by the result.
bool parseWhole(std::string_view text, long long& value) {
    while (!text.empty() &&
           (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' || text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

// Leaves value as it was when the attribute is missing, isn't a whole number or lies beyond a
// million either way. The bound is tested on the long long, before the cast, so the int can't
// overflow.
bool intAttribute(const pugi::xml_node& node, const char* name, int& value) {
    long long number = 0;
    pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute || !parseWhole(attribute.value(), number) || number < -1000000 || number > 1000000)
        return false;
    value = static_cast<int>(number);
    return true;
}

// The property of that name in a node's <properties>, or an empty node.
pugi::xml_node property(const pugi::xml_node& owner, const char* name) {
    return owner.child("properties").find_child_by_attribute("property", "name", name);
}

// An empty node gives an empty string, since pugixml's empty handles read as "".
std::string propertyText(const pugi::xml_node& prop) {
    // Tiled writes a text with line breaks as the element's content.
    return prop.attribute("value") ? prop.attribute("value").value() : prop.text().get();
}

// Keeps the same bounds as intAttribute and leaves value untouched on failure. Callers that allow
// a property to be absent test property() first, because a missing one and a malformed one both
// return false here.
bool intProperty(const pugi::xml_node& owner, const char* name, int& value) {
    pugi::xml_node prop = property(owner, name);
    long long number = 0;
    if (!prop || !parseWhole(propertyText(prop), number) || number < -1000000 || number > 1000000)
        return false;
    value = static_cast<int>(number);
    return true;
}

// Missing properties aren't errors here: the file names become empty, while format and spawn keep
// what MapData starts with. One that is there but malformed is refused.
bool readMapProperties(const XmlFile& file, const pugi::xml_node& root, MapData& map, MapError& error) {
    struct NamedFile {
        const char* name;
        std::string* value;
    };
    // Each entry pairs a property name with the MapData field it fills, so a further file name
    // needs only one more entry.
    for (NamedFile named : {NamedFile{"chips", &map.chipFile}, NamedFile{"background", &map.backgroundFile},
                            NamedFile{"music", &map.musicFile}, NamedFile{"itembox", &map.itemBoxFile}}) {
        pugi::xml_node prop = property(root, named.name);
        *named.value = prop ? propertyText(prop) : "";
        // The size counts bytes, not characters, so a name with UTF-8 letters outside ASCII
        // reaches the limit sooner.
        if (named.value->size() > kMaxText)
            return refuse(error, file, prop, std::string(named.name) + " name longer than 255 bytes");
    }
    // Asking for the property first tells "not given", which keeps the default, from "given but no
    // number", which is refused.
    if (property(root, "format") && !intProperty(root, "format", map.format))
        return refuse(error, file, property(root, "format"), "format needs one number");
    if (pugi::xml_node spawn = property(root, "spawn")) {
        // Splitting at white space accepts any spacing between the flags. Each number is reduced
        // to 0 or 1, so "0 2 1 1" is stored as 0 1 1 1.
        std::istringstream flags(propertyText(spawn));
        std::vector<int> values;
        std::string word;
        long long flag = 0;
        while (flags >> word) {
            if (!parseWhole(word, flag)) return refuse(error, file, spawn, "spawn needs four or six flags");
            values.push_back(flag != 0);
        }
        // Four flags fill only the first four slots and the rest keep their defaults. An empty
        // spawn property yields no values and is refused too.
        if (values.size() != 4 && values.size() != kSpawnSlots)
            return refuse(error, file, spawn, "spawn needs four or six flags");
        std::copy(values.begin(), values.end(), map.spawn.begin());
    }
    return true;
}

// The tileset element itself, loaded from its .tsx file when it lies apart.
bool readTileset(const XmlFile& file, const pugi::xml_node& root, MapData& map, int& firstGid,
                 MapError& error) {
    auto tilesets = root.children("tileset");
    int count = static_cast<int>(std::distance(tilesets.begin(), tilesets.end()));
    // With no tileset there is no element to point at, so the error is placed at the map element;
    // with several it is placed at the first.
    if (count != 1)
        return refuse(error, file, count ? *tilesets.begin() : root,
                      "needs exactly one tileset (the area's chip sheet), found " + std::to_string(count));
    pugi::xml_node tileset = root.child("tileset");
    // The firstgid belongs to the map's own tileset element, so it has to be read before tileset
    // is switched to the root of an external file.
    if (!intAttribute(tileset, "firstgid", firstGid) || firstGid < 1)
        return refuse(error, file, tileset, "tileset without a firstgid");
    // Declared outside the branch because tileset becomes a handle into this document, which must
    // live until the tile loop below is done.
    XmlFile external;
    // Follows tileset to the file it was read from, so that errors name the right path and line.
    const XmlFile* owner = &file;
    if (pugi::xml_attribute source = tileset.attribute("source")) {
        // The source is taken relative to the map's folder: "maps/a.tmx" gives "maps/". Without a
        // slash find_last_of returns npos, npos + 1 wraps to 0, and the folder is empty.
        std::string folder = file.path.substr(0, file.path.find_last_of('/') + 1);
        if (!loadXml(folder + source.value(), external, error)) return false;
        tileset = external.document.child("tileset");
        owner = &external;
        if (!tileset) return refuse(error, external, external.document.first_child(), "no <tileset> here");
    }
    int tileWidth = 0, tileHeight = 0;
    if (!intAttribute(tileset, "tilewidth", tileWidth) || !intAttribute(tileset, "tileheight", tileHeight) ||
        tileWidth != kTile || tileHeight != kTile)
        return refuse(error, *owner, tileset, "tileset tiles must be 32x32");
    for (pugi::xml_node tile : tileset.children("tile")) {
        int id = 0;
        // The range is checked before id is used as an index into map.attr.
        if (!intAttribute(tile, "id", id) || id < 0 || id >= kTileNumbers)
            return refuse(error, *owner, tile, "tile id outside 0..255");
        // Tiled lists a tile for other reasons than an attribute, so one without attr is passed
        // over and keeps the value MapData starts with.
        if (!property(tile, "attr")) continue;
        if (!intProperty(tile, "attr", map.attr[id]))
            return refuse(error, *owner, property(tile, "attr"), "attr needs a number");
    }
    return true;
}

// Turns the CSV into map.tiles, row after row from the top left. It needs map.width from
// readMapHeader and firstGid from readTileset, so both have to run before it.
bool readTiles(const XmlFile& file, const pugi::xml_node& root, int firstGid, MapData& map, MapError& error) {
    auto layers = root.children("layer");
    int count = static_cast<int>(std::distance(layers.begin(), layers.end()));
    if (count != 1)
        return refuse(error, file, count ? *layers.begin() : root,
                      "needs exactly one tile layer, found " + std::to_string(count));
    pugi::xml_node data = root.child("layer").child("data");
    if (!data || std::string(data.attribute("encoding").value()) != "csv" || data.attribute("compression"))
        return refuse(error, file, data ? data : root.child("layer"),
                      "the tile layer must be stored as CSV (Map Properties: Tile Layer Format CSV)");
    map.tiles.clear();
    // data.text() is the raw content of the element, including the line break after the opening
    // tag; the line counting below relies on that.
    std::string csv = data.text().get();
    // A bad value is reported on its own line of the layer.
    int line = data.first_child() ? file.lineOf(data.first_child()) : file.lineOf(data);
    // line is where the current cell's text begins, cellLine where its number stands. The two
    // differ when a cell starts with a line break, as the first of each row does.
    int cellLine = line;
    auto refuseCell = [&](const std::string& what) {
        error.message = file.path + ":" + std::to_string(cellLine) + ": " + what;
        return false;
    };
    for (size_t start = 0;;) {
        size_t comma = csv.find(',', start);
        std::string cell = csv.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // For a cell of white space only, find_first_not_of returns npos; min turns it into the
        // cell's length so that the iterator arithmetic and substr below stay in range.
        size_t value = std::min(cell.find_first_not_of(" \t\r\n"), cell.size());
        cellLine = line + static_cast<int>(std::count(cell.begin(), cell.begin() + value, '\n'));
        line += static_cast<int>(std::count(cell.begin(), cell.end(), '\n'));
        long long gid = 0;
        // An empty cell fails parseWhole, so a comma after the last tile is refused, as is an
        // empty layer. The upper bound keeps the cast to 32 bits in the next test from dropping
        // bits.
        if (!parseWhole(cell, gid) || gid < 0 || gid > UINT32_MAX)
            return refuseCell("tile layer value '" + cell.substr(value) + "' is no tile");
        // Tested before the range check so that a turned tile gets its own message: 2147483653 is
        // tile 5 with the top bit set, not a number outside the sheet.
        if (static_cast<std::uint32_t>(gid) & kGidFlipBits)
            return refuseCell("flipped or rotated tiles cannot be drawn by the game");
        // With firstGid 1, gid 6 is tile 5, and both gid 0 and gid 1 give tile 0. A gid below
        // firstGid turns negative and is refused.
        long long tile = gid == 0 ? 0 : gid - firstGid;
        if (tile < 0 || tile >= kTileNumbers)
            return refuseCell("tile " + std::to_string(gid) + " is outside the chip sheet");
        map.tiles.push_back(static_cast<int>(tile));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // Only the total is compared: a map 20 wide needs 20 * 15 = 300 tiles. Line breaks in the CSV
    // play no part in where a row ends.
    if (map.tiles.size() != static_cast<size_t>(map.width) * kRows)
        return refuse(error, file, data,
                      "tile layer holds " + std::to_string(map.tiles.size()) + " tiles, the map needs " +
                          std::to_string(map.width * kRows));
    return true;
}

// Takes the first of type, class and name that isn't empty, so an object with no type but the name
// "enemy" counts as an enemy.
std::string objectKind(const pugi::xml_node& object) {
    for (const char* name : {"type", "class", "name"})
        if (*object.attribute(name).value()) return object.attribute(name).value();
    return "";
}

// The cell nearest to the object's top-left corner; a tile object's
// position is its bottom-left corner.
bool objectCell(const pugi::xml_node& object, int& column, int& row) {
    // NAN stands for a missing attribute, which the isfinite test then refuses instead of placing
    // the object at 0.
    double x = object.attribute("x").as_double(NAN);
    double y = object.attribute("y").as_double(NAN);
    // The bound keeps the rounded cell well inside an int: 1e7 / 32 is 312500. Whether the cell
    // lies on the map isn't tested here.
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e7 || std::fabs(y) > 1e7) return false;
    // A tile object 32 high with y 64 has its top at 32 and so lands in row 1.
    if (object.attribute("gid")) y -= object.attribute("height").as_double(kTile);
    // lround rounds halves away from zero: x 47 gives 1.47 and column 1, x 48 gives 1.5 and column
    // 2.
    column = static_cast<int>(std::lround(x / kTile));
    row = static_cast<int>(std::lround(y / kTile));
    return true;
}

// Sorts one object into its list in MapData, or for a switch into the slot of its number. A type
// other than the four is refused, so that a misspelled one can't vanish from the map unnoticed.
bool readObject(const XmlFile& file, const pugi::xml_node& object, MapData& map, MapError& error) {
    std::string kind = objectKind(object);
    Placement placement;
    if (!objectCell(object, placement.column, placement.row))
        return refuse(error, file, object, "object without a position");
    // Fetches a property the type can't do without; on failure the error is already filled in, so
    // the caller only returns false.
    auto needs = [&](const char* name, int& value) {
        return intProperty(object, name, value) ||
               refuse(error, file, object, kind + " needs the int property " + name);
    };
    if (kind == "enemy") {
        if (!needs("slot", placement.value)) return false;
        map.enemies.push_back(placement);
    } else if (kind == "box") {
        if (!needs("item", placement.value)) return false;
        map.boxes.push_back(placement);
    } else if (kind == "platform") {
        if (!needs("kind", placement.value)) return false;
        map.platforms.push_back(placement);
    } else if (kind == "switch") {
        // present may be left out and then counts as 1.
        int number = 0, present = 1;
        if (!needs("number", number)) return false;
        // number indexes map.switches, so the range has to be checked before the assignment below.
        if (number < 0 || number >= kSwitches)
            return refuse(error, file, object, "switch number outside 0..3");
        if (property(object, "present") && !intProperty(object, "present", present))
            return refuse(error, file, object, "present needs a number");
        // Two objects with the same number share one slot, and the later one in the file replaces
        // the earlier.
        map.switches[number] = {present, placement.column, placement.row};
    } else {
        return refuse(error, file, object,
                      "unknown object '" + kind + "' (the types are enemy, box, switch and platform)");
    }
    return true;
}

// "chips/cave.bmp" gives "cave". A name without a dot is kept whole, since rfind then returns
// npos.
std::string fileStem(const std::string& name) {
    std::string stem = name.substr(name.find_last_of('/') + 1);
    return stem.substr(0, stem.rfind('.'));
}

// An empty type leaves the type attribute out, which Tiled reads as a string property.
void addProperty(pugi::xml_node properties, const char* name, const std::string& value,
                 const char* type = "") {
    pugi::xml_node prop = properties.append_child("property");
    prop.append_attribute("name") = name;
    if (*type) prop.append_attribute("type") = type;
    prop.append_attribute("value") = value.c_str();
}

// Advances nextObjectId for the caller, which keeps ids unique across all types of object. The
// position is the cell's top-left corner and no gid is written, so objectCell reads the same cell
// back: column 3 becomes x 96, and 96 / 32 is 3.
void addObject(pugi::xml_node group, int& nextObjectId, const char* kind, int column, int row,
               std::initializer_list<std::pair<const char*, int>> values) {
    pugi::xml_node object = group.append_child("object");
    object.append_attribute("id") = nextObjectId++;
    object.append_attribute("type") = kind;
    object.append_attribute("x") = column * kTile;
    object.append_attribute("y") = row * kTile;
    object.append_attribute("width") = kTile;
    object.append_attribute("height") = kTile;
    pugi::xml_node properties = object.append_child("properties");
    for (const auto& [name, value] : values) addProperty(properties, name, std::to_string(value), "int");
}

// The inverse of the conversion in readTiles: tile 5 is written as 6 and tile 0 as 0, the gid for
// an empty cell.
std::string csvRows(const MapData& map) {
    std::string csv = "\n";
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < map.width; ++column) {
            int tile = map.tile(column, row);
            csv += std::to_string(tile == 0 ? 0 : tile + kFirstGid);
            // Every value but the very last gets a comma, even at the end of a row. One after the
            // last would make an empty cell, which readTiles refuses.
            if (column + 1 < map.width || row + 1 < kRows) csv += ',';
        }
        csv += '\n';
    }
    return csv;
}

// The map element: size and orientation.
bool readMapHeader(const XmlFile& file, MapData& map, MapError& error) {
    pugi::xml_node root = file.document.child("map");
    if (!root) return refuse(error, file, file.document.first_child(), "no <map> here");
    int height = 0, tileWidth = 0, tileHeight = 0;
    // A missing orientation reads as an empty string and is refused. Infinite maps are turned away
    // because Tiled stores their tiles in chunks, not as the one list readTiles expects.
    if (std::string(root.attribute("orientation").value()) != "orthogonal" ||
        root.attribute("infinite").as_int(0) != 0)
        return refuse(error, file, root, "the map must be orthogonal and not infinite");
    if (!intAttribute(root, "tilewidth", tileWidth) || !intAttribute(root, "tileheight", tileHeight) ||
        tileWidth != kTile || tileHeight != kTile)
        return refuse(error, file, root, "map tiles must be 32x32");
    if (!intAttribute(root, "width", map.width) || !intAttribute(root, "height", height) || height != kRows)
        return refuse(error, file, root, "the map must be 15 tiles high");
    // Later steps count on this range: readTiles multiplies width by the number of rows to know
    // how many tiles to expect.
    if (map.width < kMinWidth || map.width > kMaxWidth)
        return refuse(error, file, root, "width " + std::to_string(map.width) + " outside 20..998");
    return true;
}

} // namespace

// The steps run in a fixed order, since readTiles needs the width from the header and the firstgid
// from the tileset. The first failure ends the reading, so error holds that one alone.
std::optional<MapData> readTiledMap(const std::string& path, MapError& error) {
    XmlFile file;
    MapData map;
    if (!loadXml(path, file, error) || !readMapHeader(file, map, error)) return std::nullopt;
    pugi::xml_node root = file.document.child("map");
    int firstGid = kFirstGid;
    if (!readMapProperties(file, root, map, error) || !readTileset(file, root, map, firstGid, error) ||
        !readTiles(file, root, firstGid, map, error))
        return std::nullopt;
    // Objects may be spread over several object layers, and a map without any is accepted.
    for (pugi::xml_node group : root.children("objectgroup"))
        for (pugi::xml_node object : group.children("object"))
            if (!readObject(file, object, map, error)) return std::nullopt;
    // Runs last because it judges the finished map, objects included. Its message belongs to no
    // single element and so carries only the path.
    std::string limits = checkLimits(map);
    if (!limits.empty()) {
        error.message = path + ": " + limits;
        return std::nullopt;
    }
    return map;
}

// Builds the document in the layout readTiledMap accepts: one embedded tileset, one CSV layer and
// one object layer.
std::string writeTiledMap(const MapData& map, const std::string& chipSheetImage) {
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("map");
    root.append_attribute("version") = "1.10";
    root.append_attribute("orientation") = "orthogonal";
    root.append_attribute("renderorder") = "right-down";
    root.append_attribute("width") = map.width;
    root.append_attribute("height") = kRows;
    root.append_attribute("tilewidth") = kTile;
    root.append_attribute("tileheight") = kTile;
    root.append_attribute("infinite") = 0;
    // The two layers below take the ids 1 and 2, so the next free one is 3. Adding a layer here
    // means raising this number.
    root.append_attribute("nextlayerid") = 3;
    // The attribute is created here to keep its place among the others, but gets its value only
    // once all objects have been numbered.
    pugi::xml_attribute nextId = root.append_attribute("nextobjectid");

    pugi::xml_node properties = root.append_child("properties");
    addProperty(properties, "background", map.backgroundFile);
    addProperty(properties, "chips", map.chipFile);
    addProperty(properties, "format", std::to_string(map.format), "int");
    addProperty(properties, "itembox", map.itemBoxFile);
    addProperty(properties, "music", map.musicFile);
    std::string spawn;
    // Puts a space before each flag but the first, giving the form readMapProperties splits again.
    for (int flag : map.spawn) spawn += (spawn.empty() ? "" : " ") + std::to_string(flag);
    addProperty(properties, "spawn", spawn);

    pugi::xml_node tileset = root.append_child("tileset");
    tileset.append_attribute("firstgid") = kFirstGid;
    tileset.append_attribute("name") = map.chipFile.empty() ? "chips" : fileStem(map.chipFile).c_str();
    tileset.append_attribute("tilewidth") = kTile;
    tileset.append_attribute("tileheight") = kTile;
    tileset.append_attribute("tilecount") = kTileNumbers;
    tileset.append_attribute("columns") = kSheetColumns;
    pugi::xml_node image = tileset.append_child("image");
    image.append_attribute("source") = chipSheetImage.c_str();
    image.append_attribute("width") = kSheetPixels;
    image.append_attribute("height") = kSheetPixels;
    for (int id = 0; id < kTileNumbers; ++id) {
        // Only tiles with an attribute other than 0 get an element, which keeps the tileset short.
        if (map.attr[id] == 0) continue;
        pugi::xml_node tile = tileset.append_child("tile");
        tile.append_attribute("id") = id;
        addProperty(tile.append_child("properties"), "attr", std::to_string(map.attr[id]), "int");
    }

    pugi::xml_node layer = root.append_child("layer");
    layer.append_attribute("id") = 1;
    layer.append_attribute("name") = "tiles";
    layer.append_attribute("width") = map.width;
    layer.append_attribute("height") = kRows;
    pugi::xml_node data = layer.append_child("data");
    data.append_attribute("encoding") = "csv";
    // The CSV goes in as plain text directly under data, where readTiles fetches it with
    // data.text().
    data.append_child(pugi::node_pcdata).set_value(csvRows(map).c_str());

    pugi::xml_node group = root.append_child("objectgroup");
    group.append_attribute("id") = 2;
    group.append_attribute("name") = "objects";
    // One counter runs through all four kinds: two enemies and a box take the ids 1 to 3 and leave
    // nextobjectid at 4.
    int nextObjectId = 1;
    for (const Placement& enemy : map.enemies)
        addObject(group, nextObjectId, "enemy", enemy.column, enemy.row, {{"slot", enemy.value}});
    for (const Placement& box : map.boxes)
        addObject(group, nextObjectId, "box", box.column, box.row, {{"item", box.value}});
    for (int number = 0; number < kSwitches; ++number) {
        const Switch& place = map.switches[number];
        // An all-zero entry is an unused switch: nothing to place.
        if (place.present == 0 && place.column == 0 && place.row == 0) continue;
        // present is written even when it is 1 or 0 with a cell set, because readObject takes a
        // missing one as 1 and would turn a 0 into a 1.
        addObject(group, nextObjectId, "switch", place.column, place.row,
                  {{"number", number}, {"present", place.present}});
    }
    for (const Placement& platform : map.platforms)
        addObject(group, nextObjectId, "platform", platform.column, platform.row, {{"kind", platform.value}});
    nextId = nextObjectId;

    std::ostringstream out;
    // pugixml's own declaration is switched off because the next line puts one in front that also
    // names the encoding.
    document.save(out, " ", pugi::format_default | pugi::format_no_declaration);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + out.str();
}

} // namespace world
