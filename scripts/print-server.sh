#!/usr/bin/env bash
# A private CUPS server for the printing tests: its own configuration folder
# and port, no root needed, the user's own printers untouched. Its default
# queue NupelukaTest keeps each job as a PDF file job-<id>.pdf in <dir>/jobs;
# its queue NupelukaRejecting refuses every job.
#
#   eval "$(scripts/print-server.sh start <dir>)"   # exports CUPS_SERVER and NUPELUKA_PRINT_JOBS
#   scripts/print-server.sh stop <dir>               # stops it and removes what start made in <dir>
#
# <dir> must be new or empty, and reachable by the lp user when run as root
# (a folder under /tmp is).
set -euo pipefail

queue=NupelukaTest
made=(etc bin spool tmp cache state log jobs)
rejecting=NupelukaRejecting

die() { echo "print-server: $*" >&2; exit 1; }

write_config() {
  local dir="$1" port="$2"
  local run_user=()
  # cupsd started by root runs its filters and backends as lp.
  [ "$(id -u)" -eq 0 ] && run_user=("User lp" "Group lp")
  cat >"$dir/etc/cupsd.conf" <<EOF
LogLevel warn
Listen 127.0.0.1:$port
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow 127.0.0.1
</Location>
<Policy default>
  JobPrivateAccess default
  JobPrivateValues default
  SubscriptionPrivateAccess default
  SubscriptionPrivateValues default
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
  {
    echo "ServerRoot $dir/etc"
    echo "ServerBin $dir/bin"
    echo "DataDir /usr/share/cups"
    echo "RequestRoot $dir/spool"
    echo "TempDir $dir/tmp"
    echo "CacheDir $dir/cache"
    echo "StateDir $dir/state"
    echo "AccessLog $dir/log/access_log"
    echo "ErrorLog $dir/log/error_log"
    echo "PageLog $dir/log/page_log"
    echo "FileDevice No"
    printf '%s\n' "${run_user[@]}"
  } >"$dir/etc/cups-files.conf"
}

# The system's filters and helpers, and a backend of our own that keeps jobs.
write_bin() {
  local dir="$1"
  local sys=/usr/lib/cups
  mkdir -p "$dir/bin/backend"
  for sub in filter daemon cgi-bin monitor notifier driver; do
    [ -e "$sys/$sub" ] && ln -sfn "$sys/$sub" "$dir/bin/$sub"
  done
  cat >"$dir/bin/backend/jobfile" <<'EOF'
#!/bin/sh
# jobfile:/<folder> keeps each job as <folder>/job-<id>.pdf, complete once it
# carries that name.
[ $# -eq 0 ] && { echo 'direct jobfile "Unknown" "Job files"'; exit 0; }
umask 022
folder="${DEVICE_URI#jobfile:}"
part="$folder/.job-$1.part"
if [ $# -ge 6 ]; then cat "$6" >"$part"; else cat >"$part"; fi || exit 1
mv "$part" "$folder/job-$1.pdf"
EOF
  chmod 0755 "$dir/bin/backend/jobfile"
}

# A PDF printer at 300 dpi with A4 and Letter paper; jobs reach the backend
# as PDF.
write_ppd() {
  cat >"$1" <<'EOF'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "NUPTEST.PPD"
*Manufacturer: "Nupeluka"
*Product: "(Test PDF Printer)"
*ModelName: "Nupeluka Test PDF Printer"
*ShortNickName: "Nupeluka Test PDF"
*NickName: "Nupeluka Test PDF Printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *Resolution/Resolution: PickOne
*DefaultResolution: 300dpi
*Resolution 300dpi/300 dpi: ""
*CloseUI: *Resolution
*OpenUI *PageSize/Media Size: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: ""
*PageSize Letter/US Letter: ""
*CloseUI: *PageSize
*OpenUI *PageRegion/Media Size: PickOne
*DefaultPageRegion: A4
*PageRegion A4/A4: ""
*PageRegion Letter/US Letter: ""
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "18 36 577 806"
*ImageableArea Letter/US Letter: "18 36 594 756"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/US Letter: "612 792"
EOF
}

add_queues() {
  local server="$1" dir="$2" log="$2/log/lpadmin.out"
  {
    lpadmin -h "$server" -p "$queue" -E -v "jobfile:$dir/jobs" -P "$dir/etc/nupeluka-test.ppd" &&
      lpadmin -h "$server" -d "$queue" &&
      lpadmin -h "$server" -p "$rejecting" -E -v "jobfile:$dir/jobs" -P "$dir/etc/nupeluka-test.ppd" &&
      cupsreject -h "$server" "$rejecting"
  } >>"$log" 2>&1 || die "cannot set up the queues; see $log"
}

wait_until_running() {
  local server="$1" pid="$2"
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || return 1
    lpstat -h "$server" -r 2>/dev/null | grep -q "is running" && return 0
    sleep 0.1
  done
  return 1
}

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

start() {
  local dir="$1"
  mkdir -p "$dir"
  [ -z "$(ls -A "$dir")" ] || die "$dir is not empty"
  (cd "$dir" && mkdir "${made[@]}")
  dir="$(cd "$dir" && pwd)"
  chmod 0755 "$dir"
  chmod 1777 "$dir/jobs"
  chmod 1777 "$dir/tmp"
  write_bin "$dir"
  write_ppd "$dir/etc/nupeluka-test.ppd"
  command -v cupsd >/dev/null || PATH="$PATH:/usr/sbin"
  command -v cupsd >/dev/null || die "cupsd not found (package cups)"

  local port server pid
  for port in $(seq $((20000 + $$ % 20000)) 50 65000); do
    port_in_use "$port" && continue
    write_config "$dir" "$port"
    server="127.0.0.1:$port"
    cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" >>"$dir/log/cupsd.out" 2>&1 &
    pid=$!
    echo "$pid" >"$dir/cupsd.pid"
    if wait_until_running "$server" "$pid"; then
      add_queues "$server" "$dir"
      echo "export CUPS_SERVER='$server' NUPELUKA_PRINT_JOBS='$dir/jobs'"
      echo "unset PRINTER LPDEST"
      return 0
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  die "the print server did not start; see $dir/log"
}

stop() {
  local dir
  dir="$(cd "$1" && pwd)" || return 0
  if [ -f "$dir/cupsd.pid" ]; then
    local pid
    pid="$(cat "$dir/cupsd.pid")"
    # Only the server started for this folder.
    if tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qF "$dir/etc/cupsd.conf"; then
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    fi
  fi
  (cd "$dir" && rm -rf "${made[@]}" cupsd.pid)
  rmdir "$dir" 2>/dev/null || true
}

case "${1:-}" in
  start) start "${2:?folder}" ;;
  stop) stop "${2:?folder}" ;;
  *) die "usage: $0 start|stop <folder>" ;;
esac
