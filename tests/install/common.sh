# Shared by the install tests: failing, skipping, and a headless run that
# saves the settings (title → 設定 → 設定保存).
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*" >&2; exit 1; }

# The PNG's width and height from its header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $3*256+$4 "x" $7*256+$8}'; }

# Runs RUNNER on the data in DATA with XDG_DATA_HOME=XDG until the settings
# have been saved once.
save_settings_headless() {
  local runner=$1 data=$2 xdg=$3 keys
  keys=$(mktemp)
  printf '150 down\n170 down\n190 down\n220 z\n260 up\n290 z\n' > "$keys"
  XDG_DATA_HOME=$xdg "$runner" --dir "$data" --frames 340 --input "$keys" --state > "$xdg.state" ||
    fail "the headless game did not run on $data"
  rm -f "$keys"
}
