#!/usr/bin/env python3
"""A forecast server on 127.0.0.1 that answers at once, for measured runs of
the brisel_e2e program (built against http://127.0.0.1:47391/v1/forecast).

    python3 bench/forecast_server.py [PORT] [--delay MS] [--one-at-a-time] [--log FILE]

Every place asked for gets ten days of hourly data from 2026-12-16 00:00
Europe/Vienna (UTC+1) in the service's own shape. The weather code changes
every hour and differs between places (by latitude), so the seven entries of
a timeline and the places of the Cities widget show many different skies.
A request for several places (comma-separated latitudes) gets a JSON array
with one object per place, the second on carrying "location_id", as the
real service answers.

--delay holds every answer that long; --one-at-a-time works on one request
after the other, as the real service does for one client; --log appends one
line per request: "<places asked for> <requests in flight, this one
included>"."""
import argparse
import json
import threading
from datetime import datetime, timedelta
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlparse

# One code per condition class, in an order that mixes day and night kinds.
CODES = [0, 1, 2, 3, 45, 51, 61, 65, 66, 68, 71, 75, 95, 96]
START = datetime(2026, 12, 16)


def body(latitude):
    shift = int(abs(latitude) * 7) % len(CODES)
    stamp = lambda d: d.strftime("%Y-%m-%dT%H:%M")
    hours = [START + timedelta(hours=i) for i in range(240)]
    is_day = [1 if 7 <= h.hour < 17 else 0 for h in hours]
    code = [CODES[(i + shift) % len(CODES)] for i in range(240)]
    days = [START + timedelta(days=j) for j in range(10)]
    now = 10  # the current block is at 10:00 local time
    return {
        "latitude": latitude, "longitude": 11.4, "generationtime_ms": 0.2,
        "utc_offset_seconds": 3600, "timezone": "Europe/Vienna", "timezone_abbreviation": "GMT+1",
        "elevation": 574.0,
        "current_units": {"time": "iso8601", "temperature_2m": "°C"},
        "current": {
            "time": stamp(hours[now]), "interval": 900, "temperature_2m": -2.4,
            "apparent_temperature": -6.1, "relative_humidity_2m": 81, "dew_point_2m": -5.2,
            "is_day": is_day[now], "precipitation": 0.3, "weather_code": code[now], "cloud_cover": 100,
            "pressure_msl": 1021.4, "wind_speed_10m": 7.9, "wind_direction_10m": 254,
            "wind_gusts_10m": 19.8, "visibility": 8400.0, "uv_index": 0.45,
        },
        "hourly_units": {"time": "iso8601"},
        "hourly": {
            "time": [stamp(h) for h in hours],
            "temperature_2m": [round(-10 + i * 0.1, 1) for i in range(240)],
            "weather_code": code,
            "precipitation_probability": [i % 100 for i in range(240)],
            "is_day": is_day,
        },
        "daily": {
            "time": [d.strftime("%Y-%m-%d") for d in days],
            "weather_code": [CODES[(j * 3 + shift) % len(CODES)] for j in range(10)],
            "temperature_2m_max": [1.5 + j for j in range(10)],
            "temperature_2m_min": [-6.5 + j for j in range(10)],
            "sunrise": [stamp(d + timedelta(hours=7, minutes=43)) for d in days],
            "sunset": [stamp(d + timedelta(hours=16, minutes=22)) for d in days],
            "uv_index_max": [round(0.9 + j * 0.1, 1) for j in range(10)],
            "precipitation_probability_max": [10 * j for j in range(10)],
        },
    }


OPTIONS = argparse.Namespace(delay=0, one_at_a_time=False, log=None)
SERIAL = threading.Lock()
COUNT = threading.Lock()
IN_FLIGHT = 0


def answer(latitudes):
    if len(latitudes) == 1:
        return body(latitudes[0])
    out = []
    for i, latitude in enumerate(latitudes):
        element = body(latitude)
        if i > 0:
            element["location_id"] = i
        out.append(element)
    return out


class Handler(BaseHTTPRequestHandler):
    def do_GET(self):
        global IN_FLIGHT
        url = urlparse(self.path)
        if url.path != "/v1/forecast":
            self.send_error(404)
            return
        latitudes = [float(x) for x in parse_qs(url.query).get("latitude", ["47.26"])[0].split(",")]
        with COUNT:
            IN_FLIGHT += 1
            if OPTIONS.log:
                with open(OPTIONS.log, "a") as log:
                    log.write(f"{len(latitudes)} {IN_FLIGHT}\n")
        try:
            if OPTIONS.one_at_a_time:
                with SERIAL:
                    self.reply(latitudes)
            else:
                self.reply(latitudes)
        finally:
            with COUNT:
                IN_FLIGHT -= 1

    def reply(self, latitudes):
        if OPTIONS.delay:
            threading.Event().wait(OPTIONS.delay / 1000)
        data = json.dumps(answer(latitudes)).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, *args):
        pass


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description="A local forecast server for measured runs.")
    parser.add_argument("port", nargs="?", type=int, default=47391)
    parser.add_argument("--delay", type=int, default=0, help="milliseconds to hold every answer")
    parser.add_argument("--one-at-a-time", action="store_true", help="work on one request after the other")
    parser.add_argument("--log", help="append a line per request to this file")
    OPTIONS = parser.parse_args()
    ThreadingHTTPServer(("127.0.0.1", OPTIONS.port), Handler).serve_forever()
